// The canvas view: pixel to cell mapping, grid lines, key and anchor scrolling, clamps and
// the cell under the mouse.
#include "canvas_fixture.h"

namespace {

struct Mapping {
  float pixel, cell;
};

TEST_F(CanvasTest, PixelsMapToCellsAtTheBoundaries) {
  ViewLeft = 5;
  ViewTop = 7;
  const Mapping columns[] = {{0, 5},   {23, 5},   {24, 6},   {48, 6},   {49, 7},
                             {73, 7},  {74, 8},   {898, 40}, {899, 41}, {919, 41},
                             {920, 41}, {1023, 45}};
  for (const Mapping& m : columns) EXPECT_EQ(PixelColumn(m.pixel), m.cell) << "x " << m.pixel;
  const Mapping rows[] = {{0, 7},    {18, 7},   {19, 8},   {43, 8},   {44, 9},
                          {643, 32}, {644, 33}, {665, 33}, {767, 37}};
  for (const Mapping& m : rows) EXPECT_EQ(PixelRow(m.pixel), m.cell) << "y " << m.pixel;
}

TEST_F(CanvasTest, TheCanvasIsTheOpenRectangle) {
  EXPECT_TRUE(OverCanvas(24, 19));
  EXPECT_TRUE(OverCanvas(919, 665));
  EXPECT_FALSE(OverCanvas(23, 100));
  EXPECT_FALSE(OverCanvas(920, 100));
  EXPECT_FALSE(OverCanvas(100, 18));
  EXPECT_FALSE(OverCanvas(100, 666));
}

TEST_F(CanvasTest, HoverCellIsClampedToTheGrid) {
  Resize(20, 15);
  MapFrame f;
  Mouse(CellX(30) + 5, CellY(25) + 5);
  mouse_poll();
  ViewClampAndHover(f);
  EXPECT_EQ(f.HoverCellX, 20);
  EXPECT_EQ(f.HoverCellY, 15);
  Mouse(CellX(1) + 1, CellY(1) + 1);  // the first shown cell, never column or row 0
  mouse_poll();
  ViewClampAndHover(f);
  EXPECT_EQ(f.HoverCellX, 1);
  EXPECT_EQ(f.HoverCellY, 1);
}

class ScrollTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Resize(100, 100);
  }
  // Frames with the mouse resting over the canvas and one arrow key typed in each.
  static void Press(int scan, int times) {
    for (int i = 0; i < times; ++i) {
      Mouse(400, 300);
      Key(scan);
      MapScreen();
    }
  }
};

TEST_F(ScrollTest, OneArrowKeyPressScrollsOneCell) {
  Press(SCAN_DOWN, 1);
  EXPECT_EQ(ViewTop, 1);
  EXPECT_EQ(ViewBottom, 36);
  Press(SCAN_RIGHT, 1);
  EXPECT_EQ(ViewLeft, 1);
  EXPECT_EQ(ViewRight, 37);
  Press(SCAN_UP, 1);
  Press(SCAN_LEFT, 1);
  EXPECT_EQ(ViewTop, 0);
  EXPECT_EQ(ViewLeft, 0);
  EXPECT_EQ(key_read(), "");  // the canvas empties the key buffers
}

TEST_F(ScrollTest, UpAndLeftStopAtTheGridStart) {
  Press(SCAN_UP, 2);
  Press(SCAN_LEFT, 2);
  EXPECT_EQ(ViewTop, 0);
  EXPECT_EQ(ViewLeft, 0);
  EXPECT_EQ(ViewBottom, 35);
  EXPECT_EQ(ViewRight, 36);
}

TEST_F(ScrollTest, ScrollingReachesTheLastRowAndColumn) {
  Press(SCAN_DOWN, 120);
  Press(SCAN_RIGHT, 120);
  EXPECT_EQ(ViewTop, 74);  // rows 75 to 100 on the canvas
  EXPECT_EQ(ViewBottom, 100);
  EXPECT_EQ(ViewLeft, 64);  // columns 65 to 100
  EXPECT_EQ(ViewRight, 100);
  // The last cell is on the canvas, drawn and paintable.
  LoadedList(1);
  MouseOnCell(100, 100, 1);
  MapScreen();
  EXPECT_EQ(WallGrid(100, 100), TextureList(0).Handle);
  Mouse(400, 300);
  MapScreen();
  EXPECT_EQ(CellCentre(100, 100), static_cast<Color>(0xFF00000A));
}

TEST_F(ScrollTest, ASmallGridDoesNotScroll) {
  Resize(20, 20);
  Press(SCAN_DOWN, 3);
  Press(SCAN_RIGHT, 3);
  EXPECT_EQ(ViewTop, 0);
  EXPECT_EQ(ViewLeft, 0);
  EXPECT_EQ(ViewBottom, 20);
  EXPECT_EQ(ViewRight, 20);
}

TEST_F(ScrollTest, KeysOffTheCanvasDoNotScroll) {
  Mouse(500, 700);
  Key(SCAN_DOWN);
  MapScreen();
  EXPECT_EQ(ViewTop, 0);
}

TEST_F(ScrollTest, TheWheelOverTheCanvasDoesNotScrollIt) {
  LoadedList(10);
  Mouse(400, 300, 0, 1);
  MapScreen();
  EXPECT_EQ(ViewTop, 0);
  EXPECT_EQ(PaletteSelected, 0);
}

TEST_F(ScrollTest, TheAnchorDragsTheViewTowardTheMouseWhileArrowKeysArrive) {
  ViewLeft = 10;
  ViewTop = 10;
  Mouse(400, 300);
  Key(SCAN_RIGHT);
  MapScreen();
  EXPECT_EQ(ScrollAnchorX, 400);
  EXPECT_EQ(ScrollAnchorY, 300);
  EXPECT_EQ(ViewLeft, 11);  // the key's own cell; the mouse has not moved from the anchor
  for (int i = 0; i < 2; ++i) {
    Mouse(450, 250);
    Key(SCAN_RIGHT);
    MapScreen();
  }
  EXPECT_EQ(ViewLeft, 15);  // a cell for the key and one toward the mouse, each frame
  EXPECT_EQ(ViewTop, 8);
  Mouse(300, 400);
  Key(SCAN_RIGHT);
  MapScreen();
  EXPECT_EQ(ViewLeft, 15);
  EXPECT_EQ(ViewTop, 9);
  MapScreen();  // a frame without a key drops the anchor
  EXPECT_EQ(ScrollAnchorX, 0);
  EXPECT_EQ(ScrollAnchorY, 0);
  EXPECT_EQ(ViewLeft, 15);
}

TEST_F(ScrollTest, TheAnchorStopsWhereTheKeysDo) {
  ViewTop = 74;
  ViewLeft = 64;
  Mouse(400, 300);
  Key(SCAN_DOWN);
  MapScreen();
  Mouse(500, 400);
  Key(SCAN_RIGHT);
  MapScreen();
  EXPECT_EQ(ViewTop, 74);
  EXPECT_EQ(ViewLeft, 64);
}

// A held key repeats its typed key in every frame: only arrow keys may drag the view.
TEST_F(ScrollTest, OtherKeysNeitherScrollNorDragAndTheyDropTheAnchor) {
  struct Case {
    int ascii, scan;
  };
  for (Case c : {Case{' ', 0}, Case{'a', 0}, Case{13, 0}, Case{0, SCAN_HOME}, Case{0, SCAN_PGDN}}) {
    ViewLeft = 10;
    ViewTop = 10;
    Mouse(400, 300);
    Key(SCAN_DOWN);  // an anchor the other key must not keep
    MapScreen();
    ASSERT_EQ(ViewTop, 11);
    for (int i = 1; i <= 4; ++i) {
      Mouse(400 + 30 * i, 300 - 20 * i);
      headless::key(headless::NOW, 0, c.ascii, c.scan);
      MapScreen();
      EXPECT_EQ(ViewLeft, 10) << c.ascii << "/" << c.scan << " frame " << i;
      EXPECT_EQ(ViewTop, 11) << c.ascii << "/" << c.scan << " frame " << i;
      EXPECT_EQ(ScrollAnchorX, 0);
    }
    EXPECT_EQ(key_read(), "");  // the canvas still takes the key
  }
}

TEST_F(ScrollTest, AViewPastTheGridIsBroughtBackToShowCells) {
  ViewLeft = 90;
  ViewTop = 95;
  MapScreen();
  EXPECT_EQ(ViewLeft, 64);
  EXPECT_EQ(ViewTop, 74);
  ViewLeft = -3;
  ViewTop = -1;
  MapScreen();
  EXPECT_EQ(ViewLeft, 0);
  EXPECT_EQ(ViewTop, 0);
}

TEST_F(ScrollTest, AfterTheGridShrinksTheCanvasStillShowsItsCells) {
  ViewLeft = 60;
  ViewTop = 60;
  Resize(10, 10);
  LoadedList(1);
  Mouse(23 + 4 * 25 + 12, 18 + 4 * 25 + 12, 1);  // cell (5, 5) once the view is back at 0
  MapScreen();
  EXPECT_EQ(ViewLeft, 0);
  EXPECT_EQ(ViewRight, 10);
  EXPECT_EQ(ViewTop, 0);
  EXPECT_EQ(ViewBottom, 10);
  EXPECT_EQ(WallGrid(5, 5), TextureList(0).Handle);
}

TEST_F(CanvasTest, GridLinesStandInPairsInTheGridColour) {
  ShowGrid = 1;
  GridColor = 0xFF00FF00;
  MapScreen();
  for (int x : {23, 48, 72, 73, 97, 98, 872, 873, 897, 922})
    EXPECT_EQ(Pixel(x, 100), 0xFF00FF00u) << "x " << x;
  for (int y : {18, 43, 67, 68, 617, 618, 642, 667})
    EXPECT_EQ(Pixel(100, y), 0xFF00FF00u) << "y " << y;
  for (int x : {24, 47, 49, 60, 74, 921}) EXPECT_EQ(Pixel(x, 100), kBackground) << "x " << x;
  ShowGrid = 0;
  MapScreen();
  EXPECT_EQ(Pixel(48, 100), kBackground);
}

}  // namespace
