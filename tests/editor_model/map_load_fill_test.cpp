// Loading fills every cell of the texture grids and of CellKindGrid, whatever the grids held
// before and however the map's rows fall into the loader's reads; the texts it prints.
#include <gtest/gtest.h>

#include <array>

#include "tests/editor_model/model_fixture.h"

namespace {

constexpr Color kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// The file value of layer `layer` at file cell (i, j): a mix of empty cells and textures 1..3.
int32_t Value(int layer, int i, int j) {
  int k = (i * 7 + j * 3 + layer * 5) % 6;
  return k < 3 ? k + 1 : -1 - k;
}

std::string PatternMap(int w, int h) {
  std::vector<int32_t> layers[3];
  for (int layer = 0; layer < 3; ++layer)
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) layers[layer].push_back(Value(layer, i, j));
  return MakeMap({{"a.bmp", SmallBmp(1)}, {"b.bmp", SmallBmp(2)}, {"c.bmp", SmallBmp(3)}}, 0, w,
                 h, layers[0], layers[1], layers[2]);
}

// Grids of one size loaded with a map of another: the same, smaller, larger, and wider but
// lower.
struct Resize {
  int before_w, before_h, w, h;
};
constexpr Resize kResizes[] = {{10, 8, 10, 8}, {40, 30, 6, 5}, {6, 5, 12, 9}, {6, 9, 12, 5}};

class MapLoadFillTest : public ModelTest {
 protected:
  // The model as start-up leaves it for grids of columns 0 to w and rows 0 to h.
  static void Restart(int w, int h) {
    ModelClear();
    MapWidth = static_cast<float>(w);
    MapHeight = static_cast<float>(h);
    ModelInit();
  }
  // Every cell of the four grids against the pattern; column 0 and row 0 empty.
  void ExpectPattern(int w, int h) {
    ASSERT_EQ(array_ubound(WallGrid, 1), w);
    ASSERT_EQ(array_ubound(CellKindGrid, 2), h);
    Grid2<int32_t>* grids[3] = {&WallGrid, &FloorGrid, &CeilingGrid};
    int wrong = 0;
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x <= w; ++x) {
        int32_t cell[3];
        for (int layer = 0; layer < 3; ++layer) {
          int32_t v = x == 0 || y == 0 ? -1 : Value(layer, x - 1, y - 1);
          cell[layer] = v < 0 ? 0 : TextureList(v - 1).Handle;
          wrong += (*grids[layer])(x, y) != cell[layer];
        }
        wrong += CellKindGrid(x, y) != CellKind(x, y);
      }
    EXPECT_EQ(wrong, 0) << w << " by " << h;
    EXPECT_EQ(error_log().size(), 0u);
  }
};

// Shapes around the loader's piece of 65536 cells a layer: all in one piece, pieces that end
// inside a row and exactly at a row's end, rows longer than a piece and exactly one piece
// long, and a shorter last piece.
TEST_F(MapLoadFillTest, EveryCellOfEveryShape) {
  struct Shape {
    int w, h;
  } shapes[] = {{1, 1},     {3, 2},     {3, 6000},   {40000, 2}, {600, 500},
                {4096, 33}, {65536, 2}, {262145, 2}, {10, 8}};
  for (const Shape& s : shapes) {
    WriteFile("m.map", PatternMap(s.w, s.h));
    LoadMap("m.map");
    ExpectPattern(s.w, s.h);
  }
}

// Whatever size the grids had: nothing the texture grids and the kinds held survives, not
// even in column 0 and row 0, which the file does not hold; the object, sound and height
// grids take the map's size too, keeping the cells old and new bounds share, and cells new
// to them are empty.
TEST_F(MapLoadFillTest, FormerCellsGoFromTheLayersAndStayInTheCompanionGrids) {
  for (const Resize& c : kResizes) {
    Restart(c.before_w, c.before_h);
    for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid, &CellKindGrid})
      std::fill(g->data.begin(), g->data.end(), 77);
    for (int y = 0; y <= c.before_h; ++y)
      for (int x = 0; x <= c.before_w; ++x) {
        ObjectGrid(x, y) = 1000 * x + y + 1;
        SoundGrid(x, y) = -(1000 * x + y + 1);
        FloorHeightGrid(x, y).HeightTo = static_cast<float>(x + 0.5 * y + 1);
      }
    WriteFile("m.map", PatternMap(c.w, c.h));
    LoadMap("m.map");
    ExpectPattern(c.w, c.h);
    ASSERT_EQ(array_ubound(ObjectGrid, 1), c.w);
    ASSERT_EQ(array_ubound(SoundGrid, 2), c.h);
    ASSERT_EQ(array_ubound(FloorHeightGrid, 1), c.w);
    int wrong = 0;
    for (int y = 0; y <= c.h; ++y)
      for (int x = 0; x <= c.w; ++x) {
        bool shared = x <= c.before_w && y <= c.before_h;
        wrong += ObjectGrid(x, y) != (shared ? 1000 * x + y + 1 : 0);
        wrong += SoundGrid(x, y) != (shared ? -(1000 * x + y + 1) : 0);
        wrong += FloorHeightGrid(x, y).HeightTo != (shared ? static_cast<float>(x + 0.5 * y + 1) : 0);
      }
    EXPECT_EQ(wrong, 0) << c.before_w << "x" << c.before_h << " to " << c.w << "x" << c.h;
  }
}

// The handles of textures loaded one after another are computed from the file values; any
// other list (a texture that failed to load, a refused name) is looked up entry by entry.
// Both give every cell, named or not, and its kind, and one report when a value names no
// texture, in whole blocks of cells and in the cells left over at a row's end.
TEST_F(MapLoadFillTest, ComputedAndLookedUpHandlesAgree) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> textures;
  };
  const Case cases[] = {
      {"loaded in turn",
       {{"a.bmp", SmallBmp(1)}, {"b.bmp", SmallBmp(2)}, {"c.bmp", SmallBmp(3)}}},
      {"second not a picture",
       {{"a.bmp", SmallBmp(1)}, {"b.bmp", "no picture"}, {"c.bmp", SmallBmp(3)}}},
      {"first name refused",
       {{"x/a.bmp", SmallBmp(1)}, {"b.bmp", SmallBmp(2)}, {"c.bmp", SmallBmp(3)}}},
  };
  // One value that names no texture (0 or above N) in one layer, inside a block of cells or
  // at the row's end; none at all as the first variant.
  struct Unnamed {
    int layer;  // -1: none
    int32_t value;
    bool at_end;
  };
  std::vector<Unnamed> unnamed = {{-1, 0, false}};
  for (int layer = 0; layer < 3; ++layer)
    for (int32_t value : {0, 4, INT32_MAX})
      for (bool at_end : {false, true}) unnamed.push_back({layer, value, at_end});
  for (const Case& c : cases)
    for (int w : {16, 37})
      for (const Unnamed& u : unnamed) {
        const int h = 3;
        std::vector<int32_t> layers[3];
        uint32_t seed = 7u + static_cast<uint32_t>(w);
        for (std::vector<int32_t>& layer : layers)
          for (int k = 0; k < w * h; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t pick = (seed >> 16) % 6;
            // Empty cells written as -1 and as other negative numbers, and textures 1 to 3.
            layer.push_back(pick < 3 ? static_cast<int32_t>(pick) + 1
                                     : (pick == 3 ? INT32_MIN : (pick == 4 ? -2 : -1)));
          }
        if (u.layer >= 0) layers[u.layer][u.at_end ? size_t(w * h - 1) : size_t(w + 5)] = u.value;
        WriteFile("m.map", MakeMap(c.textures, 0, w, h, layers[0], layers[1], layers[2]));
        error_log_clear();
        LoadMap("m.map");
        ASSERT_EQ(TextureList.count(), 3);
        Grid2<int32_t>* grids[3] = {&WallGrid, &FloorGrid, &CeilingGrid};
        int wrong = 0;
        for (int y = 0; y <= h; ++y)
          for (int x = 0; x <= w; ++x) {
            for (int layer = 0; layer < 3; ++layer) {
              const int32_t v = x == 0 || y == 0
                                    ? -1
                                    : layers[layer][static_cast<size_t>((y - 1) * w + x - 1)];
              const int32_t cell = v >= 1 && v <= 3 ? TextureList(v - 1).Handle : 0;
              wrong += (*grids[layer])(x, y) != cell;
            }
            wrong += CellKindGrid(x, y) != CellKind(x, y);
          }
        const std::string where = std::string(c.what) + ", " + std::to_string(w) +
                                  " wide, unnamed in layer " + std::to_string(u.layer) + " " +
                                  std::to_string(u.value) + (u.at_end ? " at the end" : "");
        EXPECT_EQ(wrong, 0) << where;
        EXPECT_EQ(error_log().size(), u.layer >= 0 ? 1u : 0u) << where;
      }
}

// A map of the size the editor holds is loaded into the grids as they are: no grid is
// made anew.
TEST_F(MapLoadFillTest, AMapOfTheSameSizeKeepsTheGridsStorage) {
  WriteFile("m.map", PatternMap(10, 8));
  auto storage = [] {
    return std::array<const void*, 9>{
        WallGrid.data.data(),       FloorGrid.data.data(),        CeilingGrid.data.data(),
        CellKindGrid.data.data(),   ObjectGrid.data.data(),       SoundGrid.data.data(),
        WallHeightGrid.data.data(), CeilingHeightGrid.data.data(), FloorHeightGrid.data.data()};
  };
  const std::array<const void*, 9> before = storage();
  LoadMap("m.map");
  ExpectPattern(10, 8);
  const std::array<const void*, 9> after = storage();
  for (int g = 0; g < 9; ++g) EXPECT_EQ(before[g], after[g]) << "grid " << g;
}

// What a screen shows after `print` ran on a fresh one with white text on black.
std::vector<uint32_t> ScreenAfter(void (*print)()) {
  Handle screen = image_new(1024, 768);
  screen_set(screen);
  color_set(kWhite, kBlack);
  print_mode_set(1);
  print();
  const uint32_t* px = image_pixels(screen);
  return std::vector<uint32_t>(px, px + 1024 * 768);
}

TEST_F(MapLoadFillTest, HeaderLinesReadExactly) {
  std::vector<int32_t> one{-1};
  WriteFile("m.map", MakeMap({{"t.bmp", SmallBmp(1)}, {"u.bmp", SmallBmp(2)}, {"v.bmp", SmallBmp(3)}},
                             120, 1, 1, one, one, one));
  std::vector<uint32_t> loaded = ScreenAfter([] { LoadMap("m.map"); });
  // Three names of 5 bytes and files of 70: the data start at 21 + 24 + 15 = 60, the grid at
  // 60 + 3 * 70.
  std::vector<uint32_t> expected = ScreenAfter([] {
    text_print("V souboru je: 3 textur");
    text_print("V souboru je: 120 vrcholu");
    text_print("Zacatek dat textur:  60 ");
    text_print("Zacatek dat vrcholu:  270 ");
  });
  EXPECT_TRUE(loaded == expected);
  EXPECT_EQ(TextureList.count(), 3);
}

TEST_F(MapLoadFillTest, RefusedFilePrintsOnlyTheOneLine) {
  std::vector<int32_t> one{-1};
  std::string bad = MakeMap({{"t.bmp", SmallBmp(1)}}, 0, 1, 1, one, one, one) + "!";
  WriteFile("bad.map", bad);
  std::vector<uint32_t> loaded = ScreenAfter([] { LoadMap("bad.map"); });
  std::vector<uint32_t> previewed = ScreenAfter([] { EXPECT_EQ(MapPreview("bad.map"), 0); });
  std::vector<uint32_t> expected = ScreenAfter([] { text_print("Unsupported MAP format."); });
  EXPECT_TRUE(loaded == expected);
  EXPECT_TRUE(previewed == expected);
  EXPECT_EQ(array_ubound(WallGrid, 1), 10);
}

}  // namespace
