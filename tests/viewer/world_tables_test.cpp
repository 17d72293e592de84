// The world tables that LoadWorld builds, entry for entry, on random maps holding every wall
// code. The digests were recorded from the builders as they were before the tables got their
// storage in one step, so any change to what the builders append shows here.
#include <cstring>
#include <random>
#include <set>

#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

class WorldTables : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
  }
};

// A vertex names its texture by the image's colour, not by the handle the platform happened
// to give it, so the digest does not depend on how handles are numbered.
CellRecord Canonical(const CellRecord& c) { return c; }
VertexRecord Canonical(VertexRecord v) {
  if (v.Image != 0) v.Image = static_cast<int32_t>(pixel_get(v.Image, 0, 0));
  return v;
}

// FNV-1a over the bytes of every entry, entry 0 included.
template <class T>
uint64_t Digest(const Array1<T>& table) {
  uint64_t h = 14695981039346656037ull;
  for (int i = table.lo; i <= array_ubound(table); ++i) {
    const T entry = Canonical(table(i));
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &entry, sizeof(T));
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  return h;
}

struct RandomMap {
  int w, h;
  int wall_per_mille;  // chance that a cell holds a wall value
  unsigned seed;
};

// Texture 1 and 2 load, 3 is not an image (its cells carry image 0), 4 is an empty slot (no
// name, no bytes: nothing written, image 0 too); layer values run past the four entries and
// into the negatives.
std::string MakeRandomMap(const RandomMap& m) {
  std::mt19937 rng(m.seed);
  const size_t n = size_t(m.w) * size_t(m.h);
  std::vector<int32_t> wall(n), floor(n), ceiling(n);
  auto any_value = [&]() -> int32_t {
    const unsigned r = rng() % 20;
    return r < 4 ? -1 : r < 5 ? -9 : r < 6 ? 0 : r < 7 ? 5 : r < 8 ? 4 : r < 9 ? 3 : 1 + r % 2;
  };
  for (size_t i = 0; i < n; ++i) {
    wall[i] = int(rng() % 1000) < m.wall_per_mille ? any_value() : -1;
    floor[i] = any_value();
    ceiling[i] = any_value();
  }
  return MakeMap({{"a.png", ImageFileBytes("png", 0xFF102030)},
                  {"b.bmp", ImageFileBytes("bmp", 0xFF405060, 8)},
                  {"c.png", "not an image"},
                  {"", ""}},
                 0, m.w, m.h, wall, floor, ceiling);
}

// The wall codes the loaded map holds.
std::set<int> CodesPresent() {
  std::set<int> codes;
  for (int y = 0; y < array_ubound(WallFlagGrid, 2); ++y)
    for (int x = 0; x < array_ubound(WallFlagGrid, 1); ++x)
      if (WallFlagGrid(x, y) != 0) codes.insert(int(WallNeighbourCode(WallFlagGrid, x, y)));
  return codes;
}

struct TablesCase {
  const char* what;
  std::vector<RandomMap> maps;  // loaded one after the other into the same tables
  bool every_code;              // the last map holds walls of all eight codes
  int cells, vertices;          // upper bounds
  uint64_t cell_digest, vertex_digest;
};

TEST_F(WorldTables, EqualWhatTheBuildersAlwaysBuilt) {
  const TablesCase cases[] = {
      {"one cell", {{1, 1, 900, 1}}, false,
       2, 20, 0xc4df1ab38ff62b2dull, 0x483707a97b843635ull},
      {"one column", {{1, 9, 600, 2}}, false,
       12, 72, 0x98c22f8b84e22bebull, 0x557f9bbeb427b0e5ull},
      {"one row", {{11, 1, 600, 3}}, false,
       14, 104, 0x0d79ca55210bee86ull, 0x792b79771f631165ull},
      {"two by two", {{2, 2, 700, 4}}, false,
       8, 56, 0x8a8a0baa2993cf85ull, 0x9abda91aec3df055ull},
      {"three by three", {{3, 3, 700, 5}}, false,
       14, 116, 0x0c017b3e9ce27f99ull, 0x11114a5854326c15ull},
      {"sparse walls", {{23, 17, 250, 6}}, false,
       541, 2916, 0xfabc82b8f15f56c8ull, 0xe4b499b69033826dull},
      {"half walls", {{40, 33, 550, 7}}, true,
       1862, 12152, 0x4a85420e44b065d5ull, 0x3f61900340f96769ull},
      {"dense walls", {{64, 64, 800, 8}}, true,
       5906, 44200, 0xead51a162d044cabull, 0x168dbca3037a9a2dull},
      {"second map after a first", {{30, 20, 500, 9}, {25, 35, 600, 10}}, true,
       2090, 13712, 0x5b2991a52e7d08e9ull, 0x4c73c4eb67d2980dull},
  };
  for (const TablesCase& c : cases) {
    ViewerReset();
    for (size_t k = 0; k < c.maps.size(); ++k) {
      const std::string name = "m" + std::to_string(k) + ".map";
      WriteFile(name, MakeRandomMap(c.maps[k]));
      LoadWorld(name);
    }
    if (c.every_code) {
      EXPECT_EQ(CodesPresent(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8})) << c.what;
    }
    EXPECT_EQ(array_ubound(CellTable), c.cells) << c.what;
    EXPECT_EQ(array_ubound(VertexTable), c.vertices) << c.what;
    EXPECT_EQ(Digest(CellTable), c.cell_digest) << c.what;
    EXPECT_EQ(Digest(VertexTable), c.vertex_digest) << c.what;
    // Storage given once, to the size the maps need: a count that came out short would have
    // made a table grow (and copy itself) while the builders appended.
    EXPECT_EQ(CellTable.data.capacity(), CellTable.data.size()) << c.what;
    EXPECT_EQ(VertexTable.data.capacity(), VertexTable.data.size()) << c.what;
  }
}

}  // namespace
