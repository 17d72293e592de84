// "BLOCK Height Setup": six heights for every cell of an area, set on "Done".
#include <gtest/gtest.h>

#include "tests/editor_canvas/area_fixture.h"

namespace {

using headless::AFTER_FRAMES;
using headless::NOW;

class AreaBlockHeightTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    FillMap();
    before_ = AllCells();
    WallHeightFrom = -2;
    WallHeightTo = 2;
    FloorHeightFrom = -3;
    FloorHeightTo = -1;
    CeilingHeightFrom = 1;
    CeilingHeightTo = 3;
  }
  // One pass holds the left button on a spinner half, the next lets it go.
  static void ScriptSpinnerClick(int frame, int x, int y) {
    headless::mouse(AFTER_FRAMES, frame, x, y, 1);
    headless::mouse(AFTER_FRAMES, frame + 1, x, y, 0);
  }
  // A click on "Done" (230 .. 315) or "Back" (400 .. 485) whose release comes well after
  // the dialog has seen the press (it presents no frame once it is done).
  static void ScriptButton(int frame, int x) {
    headless::mouse(AFTER_FRAMES, frame, x, 515, 1);
    headless::mouse(headless::AFTER_POLLS, 2000, x, 515, 0);
  }
  static bool LeftButtonUpAndQueueEmpty() { return mouse_button(1) == 0 && mouse_poll() == 0; }
  static void SetHeights(CellState& c, const float (&v)[6]) {
    c.wall_h.HeightFrom = v[0];
    c.wall_h.HeightTo = v[1];
    c.floor_h.HeightFrom = v[2];
    c.floor_h.HeightTo = v[3];
    c.ceiling_h.HeightFrom = v[4];
    c.ceiling_h.HeightTo = v[5];
  }
  MapCells before_;
};

TEST_F(AreaBlockHeightTest, DoneWritesTheSixHeightsIntoEveryCellFromAnyCorner) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  };
  for (const Case& c : {Case{"forward", 2, 3, 4, 5}, Case{"reverse", 4, 5, 2, 3}}) {
    SCOPED_TRACE(c.name);
    headless::reset();
    screen_set(image_new(1024, 768));
    FillMap();
    ScriptSpinnerClick(1, 455, 288);  // "Set WALL height to: " up
    ScriptSpinnerClick(3, 455, 335);  // "Set FLOOR height from: " down (its lower half)
    ScriptButton(5, 250);
    BlockHeightSetupDialog(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(LeftButtonUpAndQueueEmpty());  // the closing click cannot paint
    MapCells want = before_;
    for (int y = 3; y <= 5; ++y)
      for (int x = 2; x <= 4; ++x) SetHeights(want[y][x], {-2, 3, -4, -1, 1, 3});
    ExpectCells(want);
  }
  // The settings themselves stay for new cells.
  EXPECT_EQ(WallHeightTo, 2);
  EXPECT_EQ(FloorHeightFrom, -3);
}

TEST_F(AreaBlockHeightTest, BackAfterChangesLeavesEverythingAndWaitsForTheRelease) {
  ScriptSpinnerClick(1, 455, 258);
  ScriptButton(3, 420);
  BlockHeightSetupDialog(1, 1, 10, 8);
  EXPECT_TRUE(LeftButtonUpAndQueueEmpty());
  ExpectCells(before_);
  EXPECT_EQ(WallHeightFrom, -2);
}

TEST_F(AreaBlockHeightTest, DialogShowsItsBoxOverTheLastFrameWithTheValues) {
  dest_set(FramePage);
  dest_clear(0xFF102030);
  dest_set(display_get());
  ScriptButton(1, 420);
  BlockHeightSetupDialog(1, 1, 1, 1);
  ASSERT_FALSE(headless::frames().empty());
  const headless::Frame& f = headless::frames()[0];
  EXPECT_EQ(headless::frame_pixel(f, 100, 100), 0xFF102030u);  // the last frame around it
  EXPECT_EQ(headless::frame_pixel(f, 198, 200), 0xFF9B9B9Bu);  // its frame
  EXPECT_EQ(headless::frame_pixel(f, 510, 240), 0xFF464646u);  // its fill
}

TEST_F(AreaBlockHeightTest, AreaReachingPastTheGridIsCut) {
  ScriptButton(1, 250);
  BlockHeightSetupDialog(0, 0, 30, 20);
  MapCells want = before_;
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 10; ++x) SetHeights(want[y][x], {-2, 2, -3, -1, 1, 3});
  ExpectCells(want);
  EXPECT_TRUE(NoErrors());
}

// Possible on a map smaller than the canvas: like flip and break, nothing opens.
TEST_F(AreaBlockHeightTest, AnAreaWhollyPastTheGridOpensNothing) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (Case c : {Case{11, 2, 15, 5}, Case{2, 9, 5, 12}, Case{14, 12, 11, 9}, Case{0, 0, 0, 0}}) {
    ScriptButton(1, 250);  // a "Done" the dialog would take
    BlockHeightSetupDialog(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(headless::frames().empty()) << c.x1 << "," << c.y1;
    ExpectCells(before_);
    EXPECT_TRUE(NoErrors());
    headless::reset();
    screen_set(image_new(1024, 768));
  }
}

TEST_F(AreaBlockHeightTest, ChosenFromTheAreaMenu) {
  ScriptButton(10, 250);
  Select(3, 3, 2, 2, 5);
  EXPECT_TRUE(LeftButtonUpAndQueueEmpty());
  MapCells want = before_;
  for (int y = 2; y <= 3; ++y)
    for (int x = 2; x <= 3; ++x) SetHeights(want[y][x], {-2, 2, -3, -1, 1, 3});
  ExpectCells(want);
}

}  // namespace
