// Clearing, copying and pasting rectangles of cells, with the one clipping rule.
#include <gtest/gtest.h>

#include "tests/editor_canvas/area_fixture.h"

namespace {

class AreaEditTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    FillMap();
    before_ = AllCells();
  }
  MapCells before_;
};

struct Corners {
  const char* name;
  int x1, y1, x2, y2;
};

// The cells (2..4, 3..5) given from each pair of opposite corners.
const Corners kSameBlock[] = {{"top left first", 2, 3, 4, 5},
                              {"bottom right first", 4, 5, 2, 3},
                              {"top right first", 4, 3, 2, 5},
                              {"bottom left first", 2, 5, 4, 3}};

TEST_F(AreaEditTest, ClearEmptiesExactlyTheBlockFromAnyCorner) {
  for (const Corners& c : kSameBlock) {
    SCOPED_TRACE(c.name);
    FillMap();
    ClearArea(c.x1, c.y1, c.x2, c.y2);
    MapCells want = before_;
    for (int y = 3; y <= 5; ++y)
      for (int x = 2; x <= 4; ++x) want[y][x] = Cleared(want[y][x]);
    ExpectCells(want);
  }
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaEditTest, ObjectsAndSoundsClearOnlyTheirOwnGrid) {
  for (const Corners& c : kSameBlock) {
    SCOPED_TRACE(c.name);
    FillMap();
    ClearObjectsInArea(c.x1, c.y1, c.x2, c.y2);
    ClearSoundsInArea(c.x2, c.y2, c.x1, c.y1);
    MapCells want = before_;
    for (int y = 3; y <= 5; ++y)
      for (int x = 2; x <= 4; ++x) want[y][x].object = want[y][x].sound = 0;
    ExpectCells(want);
  }
}

TEST_F(AreaEditTest, AddingSoundChangesNothing) {
  AddSoundToArea(1, 1, 10, 8);
  ExpectCells(before_);
}

// Column and row 0 never show on the canvas; a release off the canvas or a press past a
// small grid's end must not reach cells outside 1 .. last, nor raise an error per cell.
TEST_F(AreaEditTest, EveryClearIsCutToTheShownCells) {
  struct Case {
    const char* name;
    void (*op)(int32_t, int32_t, int32_t, int32_t);
  };
  for (const Case& op : {Case{"clear", ClearArea}, Case{"objects", ClearObjectsInArea},
                         Case{"sounds", ClearSoundsInArea}}) {
    SCOPED_TRACE(op.name);
    FillMap();
    op.op(36, 26, 0, 0);  // pressed past the grid's end, released left of and above the canvas
    for (int x = 0; x <= 10; ++x) EXPECT_EQ(CellAt(x, 0), before_[0][x]) << x;
    for (int y = 0; y <= 8; ++y) EXPECT_EQ(CellAt(0, y), before_[y][0]) << y;
    EXPECT_NE(CellAt(10, 8), before_[8][10]);  // the far corner is still reached
    FillMap();
    op.op(11, 2, 40, 5);  // wholly right of the grid
    op.op(3, 9, 5, 30);   // wholly below it
    ExpectCells(before_);
  }
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaEditTest, ClearAndCopyOnAWideMapReachTheCellsNamedNotWrappedOnes) {
  ModelClear();
  MapWidth = 70000;
  MapHeight = 2;
  ModelInit();
  const int far = 69995, wrapped = far - 65536;  // where a 16-bit column number would land
  WallGrid(far, 1) = -5;
  WallGrid(wrapped, 1) = -6;
  ClearArea(far, 1, far, 1);
  EXPECT_EQ(WallGrid(far, 1), 0);
  EXPECT_EQ(WallGrid(wrapped, 1), -6);
  float x1 = far + 1, y1 = 1, x2 = far - 1, y2 = 2;
  CopyArea(x1, y1, x2, y2);
  EXPECT_EQ(CopyRect.X1, far - 1);
  EXPECT_EQ(CopyRect.X2, far + 1);
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaEditTest, CopyPutsTheCallersCornersInOrderAndRemembersTheArea) {
  float x1 = 4, y1 = 5, x2 = 2, y2 = 3;
  CopyArea(x1, y1, x2, y2);
  EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{2, 3, 4, 5}));
  EXPECT_EQ((std::vector<int32_t>{CopyRect.X1, CopyRect.Y1, CopyRect.X2, CopyRect.Y2}),
            (std::vector<int32_t>{2, 3, 4, 5}));
  ExpectCells(before_);  // only the rectangle is remembered

  float a = 9, b = 7, c = 30, d = 0;  // cut to the grid
  CopyArea(a, b, c, d);
  EXPECT_EQ((std::vector<int32_t>{CopyRect.X1, CopyRect.Y1, CopyRect.X2, CopyRect.Y2}),
            (std::vector<int32_t>{9, 1, 10, 7}));
  float e = 12, f = 2, g = 14, h = 3;  // wholly outside: the last copy stays
  CopyArea(e, f, g, h);
  EXPECT_EQ(CopyRect.X1, 9);
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaEditTest, PasteBeforeAnyCopyChangesNothing) {
  PasteArea(5, 5);
  ExpectCells(before_);
}

// A 3 by 2 block copied from (3..5, 2..3) and pasted with its top-left cell at `tx`,
// `ty`: every target cell inside the grid holds its source cell as it was before the
// paste, in every grid; nothing else changes.
struct PastePlace {
  const char* name;
  int tx, ty;
};
const PastePlace kPastePlaces[] = {
    {"on its own corner", 3, 2},        {"one right, overlapping", 4, 2},
    {"one left, overlapping", 2, 2},    {"one down, overlapping", 3, 3},
    {"one up and left", 2, 1},          {"apart", 6, 6},
    {"last-but-one column", 9, 4},      {"last row", 1, 8},
    {"wholly past the grid", 11, 9},
};

TEST_F(AreaEditTest, PasteInModeZeroCopiesEveryGridThroughABuffer) {
  CopyInsertMode = 0;
  for (const PastePlace& p : kPastePlaces) {
    SCOPED_TRACE(p.name);
    FillMap();
    CopyRect = {3, 2, 5, 3};
    PasteArea(static_cast<float>(p.tx), static_cast<float>(p.ty));
    MapCells want = before_;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 3; ++dx) {
        const int x = p.tx + dx, y = p.ty + dy;
        if (x > 10 || y > 8) continue;  // dropped, not piled into the last column or row
        const CellState& from = before_[2 + dy][3 + dx];
        CellState& to = want[y][x];
        const int32_t sound = to.sound;
        to = from;
        to.sound = sound;  // sounds never travel with a paste
      }
    ExpectCells(want);
  }
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaEditTest, PasteInModeOneCopiesTheActiveLayerAndRecomputesTheKind) {
  CopyInsertMode = 1;
  Latch(BtnDrawCeiling);
  ResetMapGrids();
  WallGrid(2, 2) = -3;
  CeilingGrid(2, 2) = -4;  // source: wall and ceiling (13)
  FloorGrid(6, 6) = -5;    // target: floor only (2)
  CellKindGrid(2, 2) = 13;
  CellKindGrid(6, 6) = 2;
  CeilingHeightGrid(2, 2) = {3, 4, 1, 1};
  WallHeightGrid(2, 2) = {5, 6, 1, 1};
  ObjectGrid(2, 2) = 77;
  CopyRect = {2, 2, 2, 2};
  PasteArea(6, 6);
  EXPECT_EQ(CeilingGrid(6, 6), -4);
  EXPECT_EQ(CeilingHeightGrid(6, 6).HeightTo, 4);
  EXPECT_EQ(FloorGrid(6, 6), -5);  // the other layers stay
  EXPECT_EQ(WallGrid(6, 6), 0);
  EXPECT_TRUE(SameHeights(WallHeightGrid(6, 6), before_[6][6].wall_h));
  EXPECT_EQ(ObjectGrid(6, 6), before_[6][6].object);
  EXPECT_EQ(CellKindGrid(6, 6), 23);  // floor and ceiling, not the source's 13
}

TEST_F(AreaEditTest, PasteInModeOneWithWallsLatchedOverlapsFaithfully) {
  CopyInsertMode = 1;
  Latch(BtnDrawWall);
  CopyRect = {3, 2, 5, 3};
  PasteArea(4, 2);
  MapCells want = before_;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 3; ++dx) {
      want[2 + dy][4 + dx].wall = before_[2 + dy][3 + dx].wall;
      want[2 + dy][4 + dx].wall_h = before_[2 + dy][3 + dx].wall_h;
    }
  ExpectCells(want);
}

TEST_F(AreaEditTest, PasteInAnyOtherModeChangesNothing) {
  for (float mode : {2.0f, -1.0f, 0.5f}) {
    CopyInsertMode = mode;
    CopyRect = {3, 2, 5, 3};
    PasteArea(6, 6);
    ExpectCells(before_);
  }
}

TEST_F(AreaEditTest, PasteOfAnAreaTheGridHasShrunkUnderIsCut) {
  CopyInsertMode = 0;
  CopyRect = {8, 6, 14, 12};  // copied before the grid lost its columns past 10, rows past 8
  PasteArea(1, 1);
  MapCells want = before_;
  for (int dy = 0; dy <= 2; ++dy)
    for (int dx = 0; dx <= 2; ++dx) {
      CellState& to = want[1 + dy][1 + dx];
      const int32_t sound = to.sound;
      to = before_[6 + dy][8 + dx];
      to.sound = sound;
    }
  ExpectCells(want);
  EXPECT_TRUE(NoErrors());
}

}  // namespace
