// The area selection reached through a whole map-screen frame, and the frame's own steps
// after it: the click that closes a dialog of the area menu must not paint.
#include <filesystem>

#include "canvas_fixture.h"

namespace {

using headless::AFTER_FRAMES;

class AreaMapScreenTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Resize(40, 30);
    for (const char* icon : {"oke.ico", "ko.ico", "dvojsipka.bmp"})
      std::filesystem::copy_file(std::string(RUN_DIR) + "/ico/" + icon, std::string("ico/") + icon);
    texture_ = Solid(0xFF336699);
    PaletteSelected = static_cast<int16_t>(Entry(texture_));
    for (int r = 1; r <= 10; ++r)
      for (int c = 1; c <= 12; ++c) Paint(WallGrid, c, r, texture_);
  }
  // A right-button drag from cell (c1, r1) to cell (c2, r2), then a click on menu item
  // `item`, whose box opens below and right of the release point.
  static void ScriptSelection(int c1, int r1, int c2, int r2, int item) {
    const int rx = CellX(c2) + 12, ry = CellY(r2) + 12;
    MouseOnCell(c1, r1, 2);
    headless::mouse(AFTER_FRAMES, 1, rx, ry, 2);
    headless::mouse(AFTER_FRAMES, 2, rx, ry, 0);
    const int item_y = ry + 10 + 16 * (item - 1) + 8;
    headless::mouse(AFTER_FRAMES, 4, rx + 30, item_y, 1);
    headless::mouse(AFTER_FRAMES, 5, rx + 30, item_y, 0);
  }
  Handle texture_ = 0;
};

TEST_F(AreaMapScreenTest, RightDragAndDeleteAllClearsTheArea) {
  ScriptSelection(5, 6, 3, 2, 1);
  MapScreen();
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 12; ++c)
      EXPECT_EQ(WallGrid(c, r) == 0, c >= 3 && c <= 5 && r >= 2 && r <= 6) << c << ", " << r;
}

TEST_F(AreaMapScreenTest, DoneOfBlockHeightSetupPaintsNothingUnderIt) {
  ResetMapGrids();
  WallHeightTo = 7;
  ScriptSelection(2, 2, 3, 3, 5);
  // "Done" lies over canvas cell (10, 20); its press is held until well after the dialog.
  headless::mouse(AFTER_FRAMES, 8, 250, 515, 1);
  headless::mouse(headless::AFTER_POLLS, 3000, 250, 515, 0);
  MapScreen();
  EXPECT_EQ(WallHeightGrid(2, 2).HeightTo, 7);
  EXPECT_EQ(WallGrid(10, 20), 0);
  MapScreen();
  EXPECT_TRUE(MapIsEmpty() == 1);
}

// The area loops run inside one frame; their mouse events are activity, so the comment box
// waits its whole delay after them, however long they took.
TEST_F(AreaMapScreenTest, TheCommentBoxWaitsForRestAfterTheAreaLoops) {
  for (int r = 1; r <= 30; ++r)
    for (int c = 1; c <= 36; ++c) Paint(WallGrid, c, r, texture_);
  ShowComments = 1;
  CommentDelay = 2;
  auto yellow = [] {  // on the canvas: the palette outlines its selected slot in yellow
    int n = 0;
    for (int y = 0; y < 666; ++y)
      for (int x = 0; x < 920; ++x) n += Pixel(x, y) == 0xFFFFFF00u;
    return n;
  };
  MouseOnCell(9, 9);
  MapScreen();
  const int none = yellow();
  headless::advance(2.5);
  MapScreen();
  ASSERT_GT(yellow(), none);  // the box, after the delay of rest
  // Right-drag, "Set WALL/CEILING/FLOOR height in this area", a spinner held for 32 frames
  // of 0.1 s each, then "Back".
  ScriptSelection(5, 6, 7, 8, 5);
  headless::mouse(AFTER_FRAMES, 8, 455, 258, 1);
  headless::mouse(AFTER_FRAMES, 40, 455, 258, 0);
  headless::mouse(AFTER_FRAMES, 42, 420, 515, 1);
  headless::mouse(headless::AFTER_POLLS, 3000, 420, 515, 0);
  const double start = headless::clock();
  MapScreen();
  ASSERT_GE(headless::clock() - start, 3.0);
  EXPECT_EQ(yellow(), none) << "right after the loops";
  headless::advance(0.25);
  MapScreen();
  EXPECT_EQ(yellow(), none) << "0.25 s after";
  headless::advance(2);
  MapScreen();
  EXPECT_GT(yellow(), none) << "after the delay of rest";
}

}  // namespace
