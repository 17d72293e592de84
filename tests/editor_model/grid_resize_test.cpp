// A new map size for the grids: every cell both shapes share stays at its column and row,
// new cells are empty, and the height records keep every field.
#include <gtest/gtest.h>

#include <ostream>

#include "editor/model/grid_resize.h"
#include "editor/model/model.h"
#include "platform/headless/control.h"
#include "support/temp_folder.h"

namespace {

// A value that names its own cell, so a cell moved to another place shows.
int32_t CellValue(int x, int y) { return 100000 + x * 1000 + y; }
// The two floats get x + 0.25 and -y - 0.5, the two 8-bit fields x % 100 and -(y % 100), so each
// field names its cell on its own. Cell (3, 7), for example, gives 3.25, -7.5, 3 and -7.
HeightRecord CellRecord(int x, int y) {
  return {static_cast<float>(x) + 0.25f, -static_cast<float>(y) - 0.5f,
          static_cast<int8_t>(x % 100), static_cast<int8_t>(-(y % 100))};
}

// Bounds are inclusive, so a grid of width w has w + 1 columns and the loops run to <=. CellValue
// stays distinct while y < 1000. For example, (150, 120) gives 250120.
Grid2<int32_t> FilledGrid(int w, int h) {
  Grid2<int32_t> g;
  grid_redim(g, 0, w, 0, h);
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) g(x, y) = CellValue(x, y);
  return g;
}

void FillHeights(Grid2<HeightRecord>& g, int w, int h) {
  grid_redim(g, 0, w, 0, h);
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) g(x, y) = CellRecord(x, y);
}

struct SizeCase {
  const char* name;
  int w, h, newW, newH;
};
const SizeCase kSizes[] = {
    {"same size", 100, 100, 100, 100},   {"grow both", 100, 100, 150, 120},
    {"shrink columns", 100, 100, 50, 100}, {"only columns fewer", 100, 100, 60, 100},
    {"only rows more", 30, 20, 30, 45},    {"wider and lower", 40, 60, 70, 10},
};

// Cases are named by their name alone in test listings.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in a fresh temporary folder of its own.
class GridResizeTest : public TempFolder, public testing::WithParamInterface<SizeCase> {};

TEST_P(GridResizeTest, KeepsSharedCellsInPlaceAndEmptiesNewOnes) {
  const SizeCase c = GetParam();
  Grid2<int32_t> g = FilledGrid(c.w, c.h);
  ResizeGrid(g, c.newW, c.newH);
  ASSERT_EQ(array_lbound(g, 1), 0);
  ASSERT_EQ(array_lbound(g, 2), 0);
  ASSERT_EQ(array_ubound(g, 1), c.newW);
  ASSERT_EQ(array_ubound(g, 2), c.newH);
  int wrong = 0;
  for (int y = 0; y <= c.newH; ++y)
    for (int x = 0; x <= c.newW; ++x) {
      // A cell counts as old only when it lies inside both old bounds. For "wider and lower" (40
      // by 60 to 70 by 10), (30, 5) keeps 130005, while (50, 5) is new and must read 0.
      const int32_t want = x <= c.w && y <= c.h ? CellValue(x, y) : 0;
      wrong += g(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
  // A resize within the grid's range logs no error.
  EXPECT_TRUE(error_log().empty());
}

TEST_P(GridResizeTest, HeightGridsFollowWallGridFieldByField) {
  const SizeCase c = GetParam();
  WallGrid = FilledGrid(c.w, c.h);
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    FillHeights(*g, c.w, c.h);
  // ResizeHeightGrids takes no size. The test resizes WallGrid first and expects the three height
  // grids to reach WallGrid's new bounds, so this order must stay.
  ResizeGrid(WallGrid, c.newW, c.newH);
  ResizeHeightGrids();
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid}) {
    ASSERT_EQ(array_ubound(*g, 1), c.newW);
    ASSERT_EQ(array_ubound(*g, 2), c.newH);
    int wrong = 0;
    for (int y = 0; y <= c.newH; ++y)
      for (int x = 0; x <= c.newW; ++x) {
        const HeightRecord want = x <= c.w && y <= c.h ? CellRecord(x, y) : HeightRecord{};
        const HeightRecord& got = (*g)(x, y);
        // Compared field by field rather than as whole records, so padding bytes inside
        // HeightRecord cannot decide the result.
        wrong += got.HeightFrom != want.HeightFrom || got.HeightTo != want.HeightTo ||
                 got.TextureSpan != want.TextureSpan || got.TextureEffect != want.TextureEffect;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Test names may hold only letters, digits and underscores, so spaces become underscores: "grow
// both" is listed as Sizes/GridResizeTest.KeepsSharedCellsInPlaceAndEmptiesNewOnes/grow_both.
INSTANTIATE_TEST_SUITE_P(Sizes, GridResizeTest, testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
