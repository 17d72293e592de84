// The model's start-up state, the active-layer rule and the cell-kind codes.
#include <gtest/gtest.h>

#include "tests/editor_model/model_fixture.h"

namespace {

// Unlike ModelTest, this fixture does no model set-up, so each test sets the map size itself, then
// calls ModelClear and ModelInit.
class ModelInitTest : public MapFolderTest {};

TEST_F(ModelInitTest, StartUpStateWithDefaultSize) {
  ModelClear();
  MapWidth = 100;
  MapHeight = 100;
  ModelInit();
  // A grid's bounds run from 0 to the map size inclusive, so a 100 by 100 map has indices 0 to 100
  // on each axis.
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                            &SoundGrid}) {
    EXPECT_EQ(g->lo1, 0);
    EXPECT_EQ(g->hi1, 100);
    EXPECT_EQ(g->lo2, 0);
    EXPECT_EQ(g->hi2, 100);
    for (int32_t v : g->data) ASSERT_EQ(v, 0);
  }
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid}) {
    EXPECT_EQ(g->hi1, 100);
    EXPECT_EQ(g->hi2, 100);
  }
  // The texture list starts with one entry, handle 0 and an empty path, which CurrentTexture 0
  // selects.
  ASSERT_EQ(TextureList.count(), 1);
  EXPECT_EQ(TextureList(0).Handle, 0);
  EXPECT_EQ(TextureList(0).FilePath, "");
  EXPECT_EQ(CurrentTexture, 0);
  EXPECT_EQ(PaletteFirst, 0);
  EXPECT_EQ(PaletteLast, 6);
  EXPECT_EQ(DialogMode, 0);
  EXPECT_EQ(CopyRect.X1 | CopyRect.Y1 | CopyRect.X2 | CopyRect.Y2, 0);
  // Only Draw Wall starts active (see the loop below), so the active layer is 1.
  EXPECT_EQ(ActiveLayer(), 1);
  ASSERT_EQ(Icons.count(), 13);
  for (int i = 0; i <= 12; ++i) EXPECT_EQ(Icons(i), 0);
}

TEST_F(ModelInitTest, ToolbarTable) {
  ModelClear();
  ModelInit();
  ASSERT_EQ(ToolButtons.count(), 17);
  struct Row {
    int index;
    std::string caption;
    int x, y;
  } rows[] = {{0, std::string("Ok\xFF", 3) + std::string(11, ' '), 612, 580},
              {1, "Add Texture   ", 945, 680},
              {9, "Set Grid      ", 705, 720},
              {12, "Draw Wall     ", 585, 680},
              {14, "Delete Texture", 945, 720},
              {15, "Yes           ", 412, 380},
              {16, std::string("No\xFF", 3) + std::string(11, ' '), 480, 380}};
  for (const Row& r : rows) {
    const ToolButton& b = ToolButtons(r.index);
    EXPECT_EQ(b.Caption, r.caption) << r.index;
    EXPECT_EQ(b.X, r.x) << r.index;
    EXPECT_EQ(b.Y, r.y) << r.index;
  }
  // Every caption is padded with blanks to 14 characters, including those that end in a 0xFF byte.
  for (int i = 0; i <= 16; ++i) {
    EXPECT_EQ(ToolButtons(i).Caption.size(), 14u);
    EXPECT_EQ(ToolButtons(i).Active, i == BtnDrawWall ? 1 : 0) << i;
    EXPECT_EQ(ToolButtons(i).Flag2, 0);
    EXPECT_EQ(ToolButtons(i).ImageHover, 0);
  }
}

TEST_F(ModelInitTest, GridSizeRoundsHalvesToEven) {
  struct Case {
    float size;
    int bound;
  } cases[] = {{100.5f, 100}, {101.5f, 102}, {99.5f, 100}, {3.2f, 3}, {-4, 0}};
  for (const Case& c : cases) {
    ModelClear();
    MapWidth = c.size;
    MapHeight = 7;
    ModelInit();
    EXPECT_EQ(array_ubound(WallGrid, 1), c.bound) << c.size;
    EXPECT_EQ(array_ubound(FloorHeightGrid, 1), c.bound) << c.size;
    // The height 7 is whole, so the second bound is 7 in every case.
    EXPECT_EQ(array_ubound(SoundGrid, 2), 7);
  }
}

TEST_F(ModelInitTest, ActiveLayerLastLatchedTestWins) {
  ModelClear();
  ModelInit();
  struct Case {
    int wall, ceiling, floor, layer;
  } cases[] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 0}, {1, 1, 0, 2}, {1, 1, 1, 3}};
  for (const Case& c : cases) {
    ToolButtons(BtnDrawWall).Active = c.wall;
    ToolButtons(BtnDrawCeiling).Active = c.ceiling;
    ToolButtons(BtnDrawFloor).Active = c.floor;
    EXPECT_EQ(ActiveLayer(), c.layer);
  }
}

TEST_F(ModelInitTest, CellKindCodes) {
  ModelClear();
  MapWidth = MapHeight = 2;
  ModelInit();
  struct Case {
    int32_t wall, floor, ceiling;
    float kind;
  } cases[] = {{0, 0, 0, 0},      {5, 0, 0, 1},     {0, -2, 0, 2},   {0, 0, -3, 3},
               {-2, -3, 0, 12},   {-2, 0, -3, 13},  {0, -2, -3, 23}, {-1, -1, -1, 123}};
  for (const Case& c : cases) {
    WallGrid(1, 2) = c.wall;
    FloorGrid(1, 2) = c.floor;
    CeilingGrid(1, 2) = c.ceiling;
    EXPECT_EQ(CellKind(1, 2), c.kind);
    EXPECT_EQ(CellKind(0.6f, 1.5f), c.kind);  // rounded half-even to (1, 2)
  }
  // The log is cleared first, so the subscript error checked below comes from this out-of-range
  // call. On a 2 by 2 map, x is at most 2.
  error_log_clear();
  EXPECT_EQ(CellKind(3, 0), 0);
  EXPECT_EQ(error_last(), ERR_SUBSCRIPT);
}

}  // namespace
