// Saving the model as a map file and loading it back; refusing files that are not maps.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "support/other_user.h"
#include "support/pipes_and_sockets.h"
#include "tests/editor_model/model_fixture.h"

namespace {

class SaveLoadTest : public ModelTest {
 protected:
  void TearDown() override {
    held_rename_refused_set(false);
    held_link_refused_set(false);
    ModelTest::TearDown();
  }
  // Saves under `name`; expects success and answers the file's bytes.
  std::string Save(const std::string& name) {
    std::string n = name;
    EXPECT_TRUE(SaveMap(n));
    EXPECT_EQ(n, dir_current() + "\\MAP\\" + name);
    return ReadFile("MAP/" + name);
  }
  std::vector<std::string> TextureFiles() {
    std::vector<std::string> v;
    if (!std::filesystem::exists("TEXTURES")) return v;
    for (auto& e : std::filesystem::directory_iterator("TEXTURES"))
      v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(SaveLoadTest, OneTextureThreeByTwoMapByteForByte) {
  ModelClear();
  MapWidth = 3;
  MapHeight = 2;
  ModelInit();
  std::string bytes = std::string(100, 'p');
  std::filesystem::create_directory("TEXTURES");
  WriteFile("TEXTURES/a.png", bytes);
  TextureList(0) = {-77, "C:\\somewhere\\TEXTURES\\a.png"};
  TextureList(0).FilePath = "TEXTURES\\a.png";
  TextureList(0).Handle = image_new(1, 1);
  Paint(WallGrid, 3, 2, TextureList(0).Handle);
  WallGrid(0, 1) = TextureList(0).Handle;  // counted, not written
  std::string s = Save("x.MAP");
  std::vector<int32_t> wall(6, -1), empty(6, -1);
  wall[5] = 1;
  EXPECT_EQ(s, MakeMap({{"a.png", bytes}}, 2, 3, 2, wall, empty, empty));
  EXPECT_EQ(I32At(s, 162), 1);
  EXPECT_FALSE(file_exists("MAP/x.MAP.part"));
}

TEST_F(SaveLoadTest, RoundTripKeepsGridsListOrderAndTextureBytes) {
  TextureList(0) = {};  // the empty start-up slot stays an empty directory entry
  int32_t a = AddTexture("a.bmp", 1), b = AddTexture("b.bmp", 2), c = AddTexture("c.bmp", 3);
  Paint(WallGrid, 1, 1, a);
  Paint(FloorGrid, 1, 1, b);
  Paint(CeilingGrid, 10, 8, c);
  Paint(WallGrid, 5, 4, c);
  Paint(FloorGrid, 2, 7, a);
  std::string saved = Save("round.MAP");
  EXPECT_EQ(I32At(saved, 5), 4);
  EXPECT_EQ(I32At(saved, 9), 5);

  std::filesystem::rename("TEXTURES", "ORIGINALS");
  ObjectGrid(3, 3) = 4;
  CurrentTexture = static_cast<float>(b);
  LoadMap("MAP/round.MAP");
  EXPECT_EQ(CurrentTexture, 0);  // its image went with the old list
  EXPECT_EQ(error_log().size(), 0u);
  ASSERT_EQ(TextureList.count(), 4);
  EXPECT_EQ(TextureList(0).Handle, 1);  // the empty slot, saved nameless, does not load
  EXPECT_EQ(TextureList(0).FilePath, "");
  for (int i = 1; i <= 3; ++i) {
    std::string name = std::string(1, char('a' + i - 1)) + ".bmp";
    EXPECT_EQ(TextureList(i).FilePath, "TEXTURES\\" + name);
    EXPECT_LT(TextureList(i).Handle, -1);
    EXPECT_EQ(ReadFile("TEXTURES/" + name), ReadFile("ORIGINALS/" + name));
  }
  EXPECT_EQ(WallGrid(1, 1), TextureList(1).Handle);
  EXPECT_EQ(FloorGrid(1, 1), TextureList(2).Handle);
  EXPECT_EQ(CeilingGrid(10, 8), TextureList(3).Handle);
  EXPECT_EQ(WallGrid(5, 4), TextureList(3).Handle);
  EXPECT_EQ(FloorGrid(2, 7), TextureList(1).Handle);
  EXPECT_EQ(CellKindGrid(1, 1), 12);
  EXPECT_EQ(CellKindGrid(10, 8), 3);
  EXPECT_EQ(CellKindGrid(0, 0), 0);
  EXPECT_EQ(ObjectGrid(3, 3), 4);
  EXPECT_EQ(MapWidth, 10);
  EXPECT_EQ(ViewRight, 36);
  EXPECT_EQ(ViewBottom, 35);
  // The old images went with the old list.
  for (int32_t h : {a, b, c}) EXPECT_FALSE(image_valid(h)) << h;
  // Saved again, the map is the same file.
  EXPECT_EQ(Save("again.MAP"), saved);
}

// The file systems that refuse the move into a free name, and those that make no second name for
// a file either (several FUSE file systems do one or both), as each refusal says.
struct MoveRefusal {
  const char* what;
  bool rename_refused, link_refused;
};
const MoveRefusal kMoveRefusals[] = {
    {"no move that refuses a target", true, false},
    {"no move that refuses a target, no second names", true, true},
};

// Where the file system lacks the move into a free name, and second names too, the map is still
// saved, byte for byte as anywhere else, and nothing of the save stays beside it.
TEST_F(SaveLoadTest, SavesWhereTheFileSystemHasNeitherAMoveThatRefusesNorSecondNames) {
  const int32_t a = AddTexture("a.bmp", 1), b = AddTexture("b.bmp", 2);
  Paint(WallGrid, 1, 1, a);
  Paint(FloorGrid, 4, 3, b);
  const std::string expected = Save("plain.MAP");
  for (const MoveRefusal& refusal : kMoveRefusals) {
    SCOPED_TRACE(refusal.what);
    held_rename_refused_set(refusal.rename_refused);
    held_link_refused_set(refusal.link_refused);
    const std::string name = std::string(refusal.link_refused ? "neither" : "no move") + ".MAP";
    EXPECT_EQ(Save(name), expected);
    EXPECT_EQ(std::filesystem::hard_link_count("MAP/" + name), 1u);
    EXPECT_TRUE(error_log().empty());
    EXPECT_TRUE(headless::boxes().empty());
  }
  std::vector<std::string> maps;
  for (auto& e : std::filesystem::directory_iterator("MAP")) maps.push_back(e.path().filename());
  std::sort(maps.begin(), maps.end());
  EXPECT_EQ(maps, (std::vector<std::string>{"neither.MAP", "no move.MAP", "plain.MAP"}));
}

TEST_F(SaveLoadTest, LoadGivesEveryGridTheMapSize) {
  std::vector<int32_t> cells(50 * 60, -1);
  cells[0] = 1;
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/big.map", MakeMap({{"t.bmp", SmallBmp(4)}}, 1, 50, 60, cells, cells, cells));
  ModelClear();
  MapWidth = MapHeight = 100;
  ModelInit();
  WallHeightGrid(50, 60).HeightTo = 3;
  SoundGrid(20, 20) = 0;
  LoadMap("MAP/big.map");
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                            &SoundGrid}) {
    EXPECT_EQ(array_ubound(*g, 1), 50);
    EXPECT_EQ(array_ubound(*g, 2), 60);
  }
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    EXPECT_EQ(array_ubound(*g, 1), 50);
  EXPECT_EQ(WallHeightGrid(50, 60).HeightTo, 3);
  EXPECT_EQ(MapWidth, 50);
  EXPECT_EQ(MapHeight, 60);
  EXPECT_EQ(CellKindGrid(1, 1), 123);
}

TEST_F(SaveLoadTest, LoadPrintsTheHeaderLinesAndPresentsThem) {
  std::vector<int32_t> one{-1};
  WriteFile("m.map", MakeMap({{"t.bmp", SmallBmp(1)}}, 0, 1, 1, one, one, one));
  size_t frames = headless::frames().size();
  color_set(0xFFFFFFFF, 0xFF000000);
  LoadMap("m.map");
  EXPECT_EQ(headless::frames().size(), frames + 1);
  EXPECT_EQ(TextureList.count(), 1);
}

// The texture bytes each painted cell of a saved map names, wall, floor and ceiling layer in
// turn ("" for an empty cell).
std::vector<std::string> CellTextures(const std::string& map) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(map.data());
  MapLayout m;
  EXPECT_EQ(MapFileInspectBytes(bytes, map.size(), m), MAP_OK);
  std::vector<std::string> cells;
  for (MapLayer layer : {LAYER_WALL, LAYER_FLOOR, LAYER_CEILING}) {
    std::vector<int32_t> values;
    MapFileLayerFromBytes(bytes, m, layer, values);
    for (int32_t v : values) {
      if (v < 1 || v > static_cast<int32_t>(m.Entries.size())) {
        cells.emplace_back();
        continue;
      }
      const MapDirectoryEntry& e = m.Entries[static_cast<size_t>(v - 1)];
      cells.push_back(map.substr(static_cast<size_t>(e.Offset), static_cast<size_t>(e.Size)));
    }
  }
  return cells;
}

// Names that no folder can hold as they stand: each texture goes under its last part, or
// "texture", numbered where that name holds other bytes, inside the texture folder; it loads
// like any other, and a save gives back every texture's bytes and every cell. A nameless
// entry without bytes is the empty slot a fresh list saves, and stays one.
TEST_F(SaveLoadTest, NamesNoFolderCanHoldGoUnderNamesMadeFromThem) {
  struct Case {
    std::string name, bytes;
    std::string file;  // in "TEXTURES"; "" for none
    bool picture;      // whether the bytes decode
  };
  const Case cases[] = {
      {"sub/y.png", SmallBmp(1), "y.png", true},   {"C:x.png", SmallBmp(2), "x.png", true},
      {"..", SmallBmp(3), "texture", true},        {"/abs.png", SmallBmp(4), "abs.png", true},
      {"\\back.png", SmallBmp(5), "back.png", true}, {"", SmallBmp(6), "texture 1", true},
      {"plain.png", SmallBmp(7), "plain.png", true}, {"a/b", "CCCC", "b", false},
      {"a\\b", "BBBB", "b 1", false},              {"c:d", "DDDD", "d", false},
      {"", "", "", false},                         {"ok2.bmp", SmallBmp(9), "ok2 1.bmp", true},
  };
  std::filesystem::create_directory("TEXTURES");
  WriteFile("TEXTURES/ok2.bmp", "old bytes");
  std::vector<std::pair<std::string, std::string>> textures;
  for (const Case& c : cases) textures.push_back({c.name, c.bytes});
  std::vector<int32_t> wall(12), floor(12, -1), none(12, -1);
  for (int k = 0; k < 12; ++k) wall[static_cast<size_t>(k)] = k + 1;
  floor[0] = 12;
  floor[11] = 1;
  const std::string map = MakeMap(textures, 14, 4, 3, wall, floor, none);
  WriteFile("m.map", map);
  LoadMap("m.map");

  std::vector<std::string> files{"ok2.bmp"};
  int not_loaded = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const TextureEntry& e = TextureList(static_cast<int>(k));
    EXPECT_EQ(e.FilePath, c.file.empty() ? "" : "TEXTURES\\" + c.file) << c.name;
    if (c.picture) {
      EXPECT_LT(e.Handle, -1) << c.name;
    } else {
      EXPECT_EQ(e.Handle, ++not_loaded) << c.name;
    }
    if (c.file.empty()) continue;
    EXPECT_EQ(ReadFile("TEXTURES/" + c.file), c.bytes) << c.name;
    files.push_back(c.file);
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(TextureFiles(), files);
  EXPECT_EQ(ReadFile("TEXTURES/ok2.bmp"), "old bytes");  // the folder's own file stays
  for (const char* outside : {"sub", "a", "b", "d", "y.png", "abs.png", "back.png"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside))) << outside;
  EXPECT_EQ(WallGrid(4, 3), TextureList(11).Handle);
  EXPECT_EQ(FloorGrid(1, 1), TextureList(11).Handle);
  EXPECT_TRUE(error_log().empty());

  const std::string saved = Save("back.MAP");
  EXPECT_EQ(CellTextures(saved), CellTextures(map));
}

TEST_F(SaveLoadTest, UnnamedCellValuesLoadEmptyWithOneReport) {
  std::vector<int32_t> wall{0, 2, 99, -5, 1, INT32_MAX};
  std::vector<int32_t> none(6, -1);
  WriteFile("m.map", MakeMap({{"t.bmp", SmallBmp(1)}}, 0, 3, 2, wall, none, none));
  LoadMap("m.map");
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, ERR_SUBSCRIPT);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y)
      EXPECT_EQ(WallGrid(x, y), x == 2 && y == 2 ? TextureList(0).Handle : 0) << x << y;
  EXPECT_EQ(CellKindGrid(2, 2), 1);
}

TEST_F(SaveLoadTest, MissingFileChangesNothing) {
  int32_t a = AddTexture("a.bmp", 1);
  LoadMap("");
  LoadMap("MAP/none.map");
  EXPECT_EQ(TextureList(1).Handle, a);
  EXPECT_EQ(array_ubound(WallGrid, 1), 10);
  EXPECT_EQ(headless::frames().size(), 0u);
}

TEST_F(SaveLoadTest, HostileFilesChangeNothing) {
  std::vector<int32_t> wall{1, -1, -1, -1, -1, 1}, none(6, -1);
  std::string good = MakeMap({{"t.bmp", SmallBmp(1)}}, 2, 3, 2, wall, none, none);
  auto patched = [&](size_t offset, int32_t value) {
    std::string s = good;
    s.replace(offset, 4, Bytes{}.i32(value).s);
    return s;
  };
  std::vector<std::string> files = {
      patched(5, 0),          patched(5, -1),           patched(5, 0x7FFFFFFF),
      patched(21, -1),        patched(21, 0x7FFFFFFF),  patched(25, 0x7FFFFFFF),
      patched(25, -3),        patched(17, 9999),        good + "!",
      "map3d" + good.substr(5)};
  for (size_t n = 0; n < good.size(); n += 7) files.push_back(good.substr(0, n));
  files.push_back(Bytes{}.raw("MAP3D").i32(0x10000000).i32(0).i32(0x7FFFFFFF).i32(0x7FFFFFFF)
                      .i32(0x7FFFFFFF).raw("x").s);

  int32_t a = AddTexture("a.bmp", 1);
  Paint(WallGrid, 2, 2, a);
  std::vector<std::string> before = TextureFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    WriteFile("bad.map", files[i]);
    EXPECT_EQ(IsMapFile("bad.map"), 0) << i;
    EXPECT_EQ(MapPreview("bad.map"), 0) << i;
    LoadMap("bad.map");
    EXPECT_EQ(TextureList.count(), 2) << i;
    EXPECT_EQ(TextureList(1).Handle, a) << i;
    EXPECT_EQ(WallGrid(2, 2), a) << i;
    EXPECT_EQ(array_ubound(WallGrid, 1), 10) << i;
    EXPECT_EQ(TextureFiles(), before) << i;
  }
  EXPECT_EQ(error_log().size(), 0u);
  EXPECT_EQ(headless::frames().size(), 0u);
}

TEST_F(SaveLoadTest, AllEmptyLayersAreWrittenAsMinusOne) {
  AddTexture("a.bmp", 1);
  std::string s = Save("e.MAP");
  EXPECT_EQ(I32At(s, 9), 0);
  MapLayout m;
  ASSERT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size(), m), MAP_OK);
  for (MapLayer l : {LAYER_WALL, LAYER_FLOOR, LAYER_CEILING}) {
    std::vector<int32_t> v;
    MapFileLayerFromBytes(reinterpret_cast<const uint8_t*>(s.data()), m, l, v);
    EXPECT_EQ(v, std::vector<int32_t>(80, -1));
  }
}

// The model only declines: the notice that tells the user belongs to the caller's screen.
TEST_F(SaveLoadTest, NoLoadedTextureWritesNothingAndDrawsNothing) {
  WallGrid(1, 1) = -1;
  TextureList(0) = {-1, "TEXTURES\\gone.png"};
  std::string name = "x.MAP";
  EXPECT_FALSE(SaveMap(name));
  EXPECT_EQ(name, dir_current() + "\\MAP\\x.MAP");
  EXPECT_FALSE(std::filesystem::exists("MAP"));
  EXPECT_EQ(headless::frames().size(), 0u);
  EXPECT_EQ(error_log().size(), 0u);
}

TEST_F(SaveLoadTest, CellsOfUnknownOrFailedTexturesGetTheirWriterNumbers) {
  AddTexture("a.bmp", 1);
  array_redim_preserve(TextureList, 3);
  TextureList(2) = {-1, "TEXTURES\\gone1.png"};
  TextureList(3) = {-1, "TEXTURES\\gone2.png"};
  WallGrid(1, 1) = -1;         // first entry whose Handle is -1: index 2, number 3
  WallGrid(2, 1) = -123456;    // no entry: number 1
  std::string s = Save("u.MAP");
  MapLayout m;
  ASSERT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size(), m), MAP_OK);
  std::vector<int32_t> v;
  MapFileLayerFromBytes(reinterpret_cast<const uint8_t*>(s.data()), m, LAYER_WALL, v);
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[1], 1);
  // A texture file that is gone is embedded empty and not made again.
  EXPECT_EQ(m.Entries[2].Size, 0);
  EXPECT_FALSE(file_exists("TEXTURES/gone1.png"));
}

// A TGA file: a picture the editor does not show, so its texture does not load. Its bytes
// follow `seed`, so that textures differ.
std::string TgaFile(int seed) {
  Bytes b;
  b.raw(std::string("\0\0\x02", 3)).raw(std::string(9, '\0'));
  b.raw(std::string("\x01\0\x01\0\x18\x20", 6)).raw(std::string(3, static_cast<char>(seed)));
  return b.s;
}

// Maps received with textures that do not load, among loaded ones ("L" loads, "N" does
// not): after Load Map and Save Map each cell names the texture it had and every texture is
// embedded as it was, so the saved map is the received one byte for byte.
TEST_F(SaveLoadTest, TexturesThatDoNotLoadKeepTheirOwnCellsThroughASave) {
  for (const char* kinds : {"LLL", "LNL", "NLLN", "NLNLN"}) {
    const int n = static_cast<int>(std::string(kinds).size());
    std::vector<std::pair<std::string, std::string>> textures;
    for (int k = 0; k < n; ++k)
      textures.push_back(kinds[k] == 'L'
                             ? std::make_pair("l" + std::to_string(k) + ".bmp", SmallBmp(k))
                             : std::make_pair("n" + std::to_string(k) + ".tga", TgaFile(k)));
    // Every texture in the top and bottom rows, in turn and in reverse, and between them.
    std::vector<int32_t> wall, floor, ceiling;
    for (int y = 0; y < 3; ++y)
      for (int k = 0; k < n; ++k) {
        wall.push_back(y == 0 ? k + 1 : y == 2 ? n - k : -1);
        floor.push_back(y == 1 ? (k + 1) % n + 1 : -1);
        ceiling.push_back(y == 0 ? n - k : y == 2 ? k + 1 : -1);
      }
    const std::string received = MakeMap(textures, 5 * n, n, 3, wall, floor, ceiling);
    WriteFile("received.map", received);
    LoadMap("received.map");
    EXPECT_TRUE(error_log().empty()) << kinds;
    ASSERT_EQ(TextureList.count(), n) << kinds;
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(TextureList(k).Handle < -1, kinds[k] == 'L') << kinds << " " << k;
    std::filesystem::remove("MAP/saved.MAP");  // a save never replaces a map
    EXPECT_EQ(Save("saved.MAP"), received) << kinds;
  }
}

// Every grid value is written as FindTextureIndex + 1 would number it, whatever the handles
// in the list look like.
TEST_F(SaveLoadTest, GridValuesGetTheNumbersOfTheFirstMatchingEntry) {
  const int32_t a = AddTexture("a.bmp", 1);  // entry 1; entry 0 is the empty start-up slot
  array_redim_preserve(TextureList, 4);
  TextureList(2) = {-1, "TEXTURES\\gone.png"};
  TextureList(3) = {7, ""};  // a handle above 0 names no image, but is matched like any other
  TextureList(4) = {a, "TEXTURES\\a.bmp"};
  struct Case {
    int32_t grid;
    int32_t file;
  } cases[] = {{a, 2}, {-1, 3}, {7, 4}, {8, 1}, {-999999, 1}, {0, -1}};
  int x = 1;
  for (const Case& c : cases) WallGrid(x++, 1) = c.grid;
  std::string s = Save("n.MAP");
  MapLayout m;
  ASSERT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size(), m), MAP_OK);
  std::vector<int32_t> v;
  MapFileLayerFromBytes(reinterpret_cast<const uint8_t*>(s.data()), m, LAYER_WALL, v);
  x = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(v[x], c.file) << c.grid;
    if (c.grid != 0) {
      EXPECT_EQ(v[x], FindTextureIndex(c.grid) + 1) << c.grid;
    }
    ++x;
  }
}

// Something in the way of the save: exactly one error box, the save answers false, the old
// map keeps its bytes and no part file stays behind. The tests run as a user whom
// permissions never stop, so folders stand where files should go.
class FailedSaveTest : public SaveLoadTest {
 protected:
  void SetUp() override {
    SaveLoadTest::SetUp();
    ModelClear();
    MapWidth = MapHeight = 100;
    ModelInit();
    const int32_t a = AddTexture("a.bmp", 1);
    Paint(WallGrid, 5, 5, a);
    old_map = Save("keep.MAP");
    Paint(FloorGrid, 6, 6, a);  // the map now differs from the saved one
    headless::box_answers(std::vector<bool>(400, true));
    error_log_clear();
    std::filesystem::create_directory("outside");
    WriteFile("outside/user.txt", "the user's");
  }
  // Saves over the old map, expecting one error of `number` and the old bytes kept.
  void ExpectOneFailure(int number) {
    error_log_clear();
    const size_t boxes = headless::boxes().size();
    std::string name = "keep.MAP";
    EXPECT_FALSE(SaveMap(name));
    ASSERT_EQ(error_log().size(), 1u);
    EXPECT_EQ(error_log()[0].number, number);
    EXPECT_EQ(error_log()[0].place, "SaveMap");
    EXPECT_EQ(headless::boxes().size(), boxes + 1);
    EXPECT_EQ(PartFiles(), std::vector<std::string>{});
  }
  // The save over the old map in a child that must end within a deadline (a step that
  // waited for another program would never end): "saved", or "failed" with each error's
  // number and place.
  static std::string SaveInChild() {
    const DeadlineRun run = RunWithDeadline([] {
      std::string name = "keep.MAP";
      std::string said = SaveMap(name) ? "saved" : "failed";
      for (const ErrorRecord& e : error_log())
        said += " " + std::to_string(e.number) + " in " + e.place;
      return said;
    });
    return run.ended ? run.said : "did not end: " + run.said;
  }
  // Every entry of the map folder whose name ends as a temporary file's.
  static std::vector<std::string> PartFiles() {
    std::vector<std::string> v;
    if (!std::filesystem::is_directory("MAP")) return v;
    for (auto& e : std::filesystem::directory_iterator("MAP")) {
      const std::string name = e.path().filename().string();
      if (name.size() >= 5 && string_upper(name.substr(name.size() - 5)) == ".PART")
        v.push_back(name);
    }
    std::sort(v.begin(), v.end());
    return v;
  }
  // The kind of an entry itself, and its bytes when it is a small file.
  static std::string EntryState(const std::string& path) {
    const auto kind = std::filesystem::symlink_status(path).type();
    if (kind == std::filesystem::file_type::regular) {
      const std::string bytes = ReadFile(path);
      return "file " + (bytes.size() < 100 ? bytes : std::to_string(bytes.size()) + " bytes");
    }
    if (kind == std::filesystem::file_type::symlink)
      return "link " + std::filesystem::read_symlink(path).string();
    return "kind " + std::to_string(static_cast<int>(kind));
  }
  std::string old_map;
};

// Whatever stands under the temporary file's name in any letter case is left as it is, with
// what it leads to, and the map goes through a name that nothing uses.
TEST_F(FailedSaveTest, EntriesUnderTheTemporaryNameAreLeftAsTheyStand) {
  struct Case {
    const char* why;
    std::vector<std::string> entries;  // in the map folder, each made by `make`
    void (*make)(const std::string& path);
  } cases[] = {
      {"a link to the user's file",
       {"keep.MAP.part"},
       [](const std::string& p) { std::filesystem::create_symlink("../outside/user.txt", p); }},
      {"a link to nothing",
       {"keep.MAP.part"},
       [](const std::string& p) { std::filesystem::create_symlink("../outside/none", p); }},
      {"the user's file in other case",
       {"KEEP.MAP.PART", "keep.map 1.PART"},
       [](const std::string& p) { WriteFile(p, "the user's own"); }},
      {"a pipe that nobody reads",
       {"keep.MAP.part"},
       [](const std::string& p) { ASSERT_TRUE(MakePipe(p)); }},
      {"a folder",
       {"keep.MAP.part"},
       [](const std::string& p) { std::filesystem::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove("MAP/keep.MAP");  // an older map is never replaced
    std::vector<std::string> before;
    for (const std::string& entry : c.entries) {
      c.make("MAP/" + entry);
      before.push_back(EntryState("MAP/" + entry));
    }
    EXPECT_EQ(SaveInChild(), "saved");
    const std::string saved = ReadFile("MAP/keep.MAP");
    EXPECT_TRUE(saved != old_map);
    EXPECT_EQ(I32At(saved, 9), 2) << "two painted cells";
    for (size_t k = 0; k < c.entries.size(); ++k)
      EXPECT_EQ(EntryState("MAP/" + c.entries[k]), before[k]);
    std::vector<std::string> parts = c.entries;
    std::sort(parts.begin(), parts.end());
    EXPECT_EQ(PartFiles(), parts) << "no temporary file of the save's own stays";
    EXPECT_EQ(ReadFile("outside/user.txt"), "the user's");
    EXPECT_FALSE(std::filesystem::exists("outside/none"));
    for (const std::string& entry : c.entries) std::filesystem::remove("MAP/" + entry);
  }
}

// Nothing under the map's own name is replaced, an older map included (the name entry numbers
// past every name in use, so a map found there came meanwhile, or was missed by a look): one
// box, and the entry and what it leads to stay as they were, on file systems that lack the move
// into a free name, or second names too, as well.
TEST_F(FailedSaveTest, WhatIsNotAFileInThePlaceOfTheMapFileStays) {
  struct Case {
    const char* why;
    void (*make)();
  } cases[] = {
      {"an older map", [] { WriteFile("MAP/keep.MAP", "the older map"); }},
      {"a folder", [] { std::filesystem::create_directories("MAP/keep.MAP/inside"); }},
      {"a link to nothing",
       [] { std::filesystem::create_symlink("../outside/none", "MAP/keep.MAP"); }},
      {"a link to the user's file",
       [] { std::filesystem::create_symlink("../outside/user.txt", "MAP/keep.MAP"); }},
      {"a pipe", [] { ASSERT_TRUE(MakePipe("MAP/keep.MAP")); }},
  };
  std::vector<MoveRefusal> refusals = {{"", false, false}};
  refusals.insert(refusals.end(), std::begin(kMoveRefusals), std::end(kMoveRefusals));
  for (const MoveRefusal& refusal : refusals) {
    held_rename_refused_set(refusal.rename_refused);
    held_link_refused_set(refusal.link_refused);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.why) + "; " + refusal.what);
      std::filesystem::remove_all("MAP/keep.MAP");
      c.make();
      const std::string before = EntryState("MAP/keep.MAP");
      ExpectOneFailure(ERR_PATH_ACCESS);
      EXPECT_EQ(EntryState("MAP/keep.MAP"), before);
      EXPECT_EQ(ReadFile("outside/user.txt"), "the user's");
      EXPECT_FALSE(std::filesystem::exists("outside/none"));
    }
  }
}

// A texture file whose bytes cannot be read whole stops the save with the one box of its
// open: the old map is kept, nothing is made where a link leads, and nothing waits for
// another program. A texture whose file is gone is embedded empty, as it always was, and
// one reached through a link to a file is read as that file.
TEST_F(FailedSaveTest, TextureFilesThatCannotBeReadStopTheSave) {
  const std::string bmp = ReadFile("TEXTURES/a.bmp");
  const size_t bmp_size = bmp.size();
  struct Case {
    const char* why;
    void (*make)();
    std::string said;
    size_t embedded;  // bytes of the texture in a saved map
  } cases[] = {
      {"a pipe that nobody writes", [] { ASSERT_TRUE(MakePipe("TEXTURES/a.bmp")); },
       "failed 75 in SaveMap", 0},
      {"a socket", [] { ASSERT_TRUE(MakeSocket("TEXTURES/a.bmp")); }, "failed 75 in SaveMap", 0},
      {"a link to nothing",
       [] { std::filesystem::create_symlink("../outside/none", "TEXTURES/a.bmp"); },
       "failed 53 in SaveMap", 0},
      {"a folder", [] { std::filesystem::create_directory("TEXTURES/a.bmp"); },
       "failed 70 in SaveMap", 0},
      {"gone", [] {}, "saved", 0},
      {"a link to a file",
       [] { std::filesystem::create_symlink("../outside/a.bmp", "TEXTURES/a.bmp"); }, "saved",
       bmp_size},
  };
  WriteFile("outside/a.bmp", bmp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile("MAP/keep.MAP", old_map);
    if (c.said == "saved") std::filesystem::remove("MAP/keep.MAP");  // never replaced
    std::filesystem::remove_all("TEXTURES/a.bmp");
    c.make();
    EXPECT_EQ(SaveInChild(), c.said);
    const std::string map = ReadFile("MAP/keep.MAP");
    MapLayout m;
    ASSERT_EQ(MapFileInspectBytes(reinterpret_cast<const uint8_t*>(map.data()), map.size(), m),
              MAP_OK);
    if (c.said != "saved") {
      EXPECT_TRUE(map == old_map);
    } else {
      EXPECT_EQ(I32At(map, 9), 2) << "two painted cells";
      EXPECT_EQ(size_t(m.Entries[1].Size), c.embedded);
    }
    EXPECT_EQ(PartFiles(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists("outside/none"));
    EXPECT_EQ(ReadFile("outside/a.bmp"), bmp);
  }
}

// A map folder the user may write and pass through but not list (a drop box of the user's
// own): a save under the name of a map that stands there is refused with one box, and the map
// is kept byte for byte.
TEST_F(FailedSaveTest, AMapFolderThatCannotBeListedKeepsTheMapUnderTheName) {
  std::filesystem::permissions("TEXTURES", std::filesystem::perms(0755));
  if (!GiveToOtherUser("MAP")) GTEST_SKIP() << "the folder cannot be given to another user";
  std::filesystem::permissions("MAP", std::filesystem::perms(0300));
  const OtherUserRun run = RunAsOtherUser([] {
    if (access("MAP", R_OK) == 0) return std::string("skip");
    std::string name = "keep.MAP";
    std::string said = SaveMap(name) ? "saved" : "failed";
    for (const ErrorRecord& e : error_log()) said += " " + std::to_string(e.number);
    return said;
  });
  std::filesystem::permissions("MAP", std::filesystem::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "failed 75");
  EXPECT_TRUE(ReadFile("MAP/keep.MAP") == old_map);
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

// A texture folder whose entries cannot even be looked at (written into, never passed through):
// whether a texture's file stands cannot be told, so the save stops with one box rather than
// embed the texture empty, and the old map is kept.
TEST_F(FailedSaveTest, TextureFilesThatCannotBeLookedAtStopTheSave) {
  if (!GiveToOtherUser("TEXTURES") || !GiveToOtherUser("MAP"))
    GTEST_SKIP() << "the folders cannot be given to another user";
  std::filesystem::permissions("TEXTURES", std::filesystem::perms(0200));
  const OtherUserRun run = RunAsOtherUser([] {
    if (access("TEXTURES", X_OK) == 0) return std::string("skip");
    std::string name = "keep.MAP";
    std::string said = SaveMap(name) ? "saved" : "failed";
    for (const ErrorRecord& e : error_log()) said += " " + std::to_string(e.number);
    return said;
  });
  std::filesystem::permissions("TEXTURES", std::filesystem::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "failed 70");
  EXPECT_TRUE(ReadFile("MAP/keep.MAP") == old_map);
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

TEST_F(FailedSaveTest, FileInThePlaceOfTheMapFolder) {
  std::filesystem::remove_all("MAP");
  WriteFile("MAP", old_map);
  ExpectOneFailure(ERR_PATH_ACCESS);
  EXPECT_EQ(ReadFile("MAP"), old_map);
}

// A write that the host refuses part way (the file size limit stands in for a full disk).
TEST_F(FailedSaveTest, WriteRefusedPartWay) {
  const FileSizeLimit limit = LimitFileSize(4096);
  ExpectOneFailure(ERR_PATH_ACCESS);
  EndFileSizeLimit(limit);
  EXPECT_EQ(ReadFile("MAP/keep.MAP"), old_map);
  EXPECT_FALSE(std::filesystem::exists("MAP/keep.MAP.part"));
}

// The same under a shell's `ulimit -f 100` with the program's own start-up: the save of a big
// map is refused part way and the editor goes on with one box, the old map kept.
TEST_F(FailedSaveTest, UnderAShellsFileSizeLimitTheEditorGoesOnAndKeepsTheOldMap) {
  ModelClear();
  MapWidth = MapHeight = 400;  // a map of some 2 MB
  ModelInit();
  const int32_t a = AddTexture("a.bmp", 1);
  Paint(WallGrid, 5, 5, a);
  const DeadlineRun run = RunWithDeadline([] {
    StartUnderFileSizeLimit(100 * 1024);
    const size_t before = headless::boxes().size();
    std::string name = "keep.MAP", said;
    if (SaveMap(name)) said += "saved; ";
    const size_t boxes = headless::boxes().size() - before;
    if (boxes != 1) said += std::to_string(boxes) + " boxes; ";
    return said;
  });
  EXPECT_TRUE(run.ended) << "ended by the host part way through a write";
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(ReadFile("MAP/keep.MAP"), old_map);
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

// A "No" in the box of a write refused part way ends the editor at once: the temporary file
// goes with it, and the old map stays.
TEST_F(FailedSaveTest, EndingTheEditorInTheBoxOfARefusedWriteLeavesNoCutFile) {
  const ChildRun run = RunInChild([] {
    platform_exit_throws(false);
    headless::box_answers({false});
    LimitFileSize(4096);
    std::string name = "keep.MAP";
    SaveMap(name);
    return std::string("went on after No");
  });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(ReadFile("MAP/keep.MAP"), old_map);
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

TEST_F(FailedSaveTest, AfterTheFailureASaveWorksAgain) {
  std::filesystem::remove("MAP/keep.MAP");
  std::filesystem::create_directory("MAP/keep.MAP");
  ExpectOneFailure(ERR_PATH_ACCESS);
  std::filesystem::remove("MAP/keep.MAP");
  std::string saved = Save("keep.MAP");
  EXPECT_NE(saved, old_map);
  EXPECT_EQ(I32At(saved, 9), 2) << "two painted cells";
}

TEST(FileNames, FinalComponentOfAPath) {
  EXPECT_EQ(FileNameOfPath("C:\\maps\\TEXTURES\\a.png"), "a.png");
  EXPECT_EQ(FileNameOfPath("/tmp/x\\textures\\b.jpg"), "b.jpg");
  EXPECT_EQ(FileNameOfPath("textures/c.gif"), "c.gif");
  EXPECT_EQ(FileNameOfPath("plain.bmp"), "plain.bmp");
  EXPECT_EQ(FileNameOfPath("ends\\"), "");
  EXPECT_EQ(FileNameOfPath(""), "");
}

}  // namespace
