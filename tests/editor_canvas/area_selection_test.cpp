// The right-button drag over the canvas, the area menu and what each item is handed.
#include <gtest/gtest.h>

#include "tests/editor_canvas/area_fixture.h"

namespace {

class AreaSelectionTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    FillMap();
    before_ = AllCells();
  }
  static std::vector<float> Corners(const MapFrame& f) {
    return {f.AreaX1, f.AreaY1, f.AreaX2, f.AreaY2};
  }
  MapCells before_;
};

TEST_F(AreaSelectionTest, RightClickWithoutMovementIsAOneCellArea) {
  const MapFrame f = Select(4, 3, 4, 3, 1);
  EXPECT_EQ(Corners(f), (std::vector<float>{4, 3, 4, 3}));
  MapCells want = before_;
  want[3][4] = Cleared(want[3][4]);
  ExpectCells(want);
}

TEST_F(AreaSelectionTest, ReverseDragHandsOnTheCornersUnorderedAndClearsTheSameBlock) {
  const MapFrame f = Select(6, 5, 2, 3, 1);
  EXPECT_EQ(Corners(f), (std::vector<float>{6, 5, 2, 3}));
  for (int y = 0; y <= 8; ++y)
    for (int x = 0; x <= 10; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 5;
      EXPECT_EQ(WallGrid(x, y) == 0, inside) << x << ", " << y;
    }
}

// Cell numbers of pixels on and around the canvas, with the view scrolled by (3, 2).
TEST_F(AreaSelectionTest, PixelsBecomeCellsOfTheView) {
  struct Case {
    int px, py, rx, ry;
    std::vector<float> want;
  };
  const Case cases[] = {
      {24, 19, 48, 43, {4, 3, 4, 3}},       // first pixel and last pixel of the first cell
      {49, 44, 919, 665, {5, 4, 39, 28}},   // next cell; the last canvas pixels
      {100, 100, 5, 5, {7, 6, 3, 2}},       // released left of and above the canvas
      {100, 100, 1023, 767, {7, 6, 43, 32}} // released on the far corner of the screen
  };
  ViewLeft = 3;
  ViewTop = 2;
  for (const Case& c : cases) {
    ScriptDrag(c.px, c.py, c.rx, c.ry);
    ScriptEsc();
    MapFrame f;
    AreaSelectionStep(f);
    EXPECT_EQ(Corners(f), c.want) << c.px << ", " << c.py << " to " << c.rx << ", " << c.ry;
  }
  ExpectCells(before_);
}

TEST_F(AreaSelectionTest, ReleaseOffTheCanvasIsCutToTheGrid) {
  Select(3, 2, 0, 0, 1);  // released over the left panel, column 0 and row 0 by the mapping
  ScriptDrag(CellX(9), CellY(7), 1010, 760);  // past the small grid's last column and row
  ScriptChoice(1);
  MapFrame f;
  AreaSelectionStep(f);
  EXPECT_EQ(Corners(f), (std::vector<float>{9, 7, 40, 30}));
  for (int y = 0; y <= 8; ++y)
    for (int x = 0; x <= 10; ++x) {
      const bool inside = (x >= 1 && x <= 3 && y >= 1 && y <= 2) || (x >= 9 && y >= 7);
      EXPECT_EQ(WallGrid(x, y) == 0, inside) << x << ", " << y;
    }
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaSelectionTest, EscInTheMenuRunsNothingAndWaitsForTheLeftButton) {
  // Both buttons held in the drag; the right one comes up first, so the list opens with the
  // left one still down and the Esc must not leave it down for the map screen.
  headless::mouse(headless::NOW, 0, CellX(2), CellY(2), 3);
  mouse_poll();
  headless::mouse(headless::AFTER_FRAMES, 1, CellX(5), CellY(4), 1);
  ScriptEsc();
  headless::mouse(headless::AFTER_POLLS, 20, CellX(5), CellY(4), 0);
  MapFrame f;
  AreaSelectionStep(f);
  EXPECT_EQ(mouse_button(1), 0);
  ExpectCells(before_);
}

TEST_F(AreaSelectionTest, BandFollowsThePointerOverTheLastFrameAndHidesOffTheCanvas) {
  dest_set(FramePage);
  dest_clear(0xFF102030);
  dest_set(display_get());
  color_set(0xFF00FF00, 0);  // whatever the screen draws with now
  headless::mouse(headless::NOW, 0, 100, 100, 2);
  mouse_poll();
  headless::mouse(headless::AFTER_FRAMES, 1, 200, 150, 2);
  headless::mouse(headless::AFTER_FRAMES, 2, 950, 150, 2);  // over the right panel
  headless::mouse(headless::AFTER_FRAMES, 3, 950, 150, 0);
  ScriptEsc();
  MapFrame f;
  AreaSelectionStep(f);
  const auto& frames = headless::frames();
  ASSERT_GE(frames.size(), 3u);
  const headless::Frame& band = frames[1];
  EXPECT_EQ(headless::frame_pixel(band, 100, 100), 0xFF00FF00u);
  EXPECT_EQ(headless::frame_pixel(band, 200, 150), 0xFF00FF00u);
  EXPECT_EQ(headless::frame_pixel(band, 150, 100), 0xFF00FF00u);
  EXPECT_EQ(headless::frame_pixel(band, 150, 125), 0xFF102030u);
  const headless::Frame& off = frames[2];
  EXPECT_EQ(headless::frame_pixel(off, 100, 100), 0xFF102030u);
  EXPECT_EQ(headless::frame_pixel(off, 150, 100), 0xFF102030u);
}

// Items that act on the model at once, each from a drag from cell (6, 5) up and left to
// cell (3, 2).
TEST_F(AreaSelectionTest, EachItemReachesItsOperation) {
  struct Case {
    int item;
    const char* name;
  };
  for (const Case& c : {Case{1, "delete all"}, Case{3, "copy"}, Case{4, "paste"},
                        Case{7, "objects"}, Case{8, "sounds"}, Case{9, "add sound"}}) {
    SCOPED_TRACE(c.name);
    FillMap();
    CopyRect = {1, 1, 2, 1};
    CopyInsertMode = 0;
    const MapFrame f = Select(6, 5, 3, 2, c.item);
    MapCells want = before_;
    for (int y = 2; y <= 5; ++y)
      for (int x = 3; x <= 6; ++x) {
        if (c.item == 1) want[y][x] = Cleared(want[y][x]);
        if (c.item == 7) want[y][x].object = 0;
        if (c.item == 8) want[y][x].sound = 0;
      }
    if (c.item == 3) {
      EXPECT_EQ(Corners(f), (std::vector<float>{3, 2, 6, 5}));  // left in order
      EXPECT_EQ((std::vector<int32_t>{CopyRect.X1, CopyRect.Y1, CopyRect.X2, CopyRect.Y2}),
                (std::vector<int32_t>{3, 2, 6, 5}));
    }
    if (c.item == 4) {
      // Pasted at the press cell, though the drag went up and left from it.
      for (int x = 0; x < 2; ++x) {
        const int32_t sound = want[5][6 + x].sound;
        want[5][6 + x] = before_[1][1 + x];
        want[5][6 + x].sound = sound;
      }
    }
    ExpectCells(want);
  }
}

TEST_F(AreaSelectionTest, CornersOfAWideMapStayWhole) {
  ModelClear();
  MapWidth = 70000;
  MapHeight = 30;
  ModelInit();
  ViewLeft = 69900;
  WallGrid(69902, 2) = -5;
  WallGrid(69902 - 65536, 2) = -6;  // where a 16-bit column number would land
  const MapFrame f = Select(2, 2, 2, 2, 1);
  EXPECT_EQ(f.AreaX1, 69902);
  EXPECT_EQ(WallGrid(69902, 2), 0);
  EXPECT_EQ(WallGrid(69902 - 65536, 2), -6);
  EXPECT_TRUE(NoErrors());
}

}  // namespace
