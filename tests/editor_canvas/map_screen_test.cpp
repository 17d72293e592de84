// The map screen as a whole: its background, panels, icons and film strip, the activity
// time of the mouse, and no input while a modal loop is open.
#include "canvas_fixture.h"

namespace {

TEST_F(CanvasTest, BackgroundPanelsAndOutlines) {
  MapScreen();
  EXPECT_EQ(Pixel(400, 300), kBackground);
  EXPECT_EQ(Pixel(400, 700), kPanel);
  EXPECT_EQ(Pixel(960, 300), kPanel);
  EXPECT_EQ(Pixel(923, 300), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(1023, 668), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(400, 668), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(0, 720), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(400, 767), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(960, 767), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(960, 700), kPanel);  // the right panel's outline stops at row 668
}

TEST_F(CanvasTest, CornerIconsSlotFramesAndFilmStrip) {
  for (int i : {1, 2, 3, 4, 6, 12}) Icons(i) = Solid(0xFF000000 | (i * 20), 2);
  MapScreen();
  DrawFilmStrip();
  EXPECT_EQ(Pixel(10, 700), 0xFF000014u);
  EXPECT_EQ(Pixel(511, 701), 0xFF000028u);
  EXPECT_EQ(Pixel(950, 10), 0xFF00003Cu);
  EXPECT_EQ(Pixel(951, 611), 0xFF000050u);
  for (int y = 85; y <= 505; y += 70) EXPECT_EQ(Pixel(928, y + 1), 0xFF000078u) << y;
  for (int x = 63; x <= 428; x += 73) EXPECT_EQ(Pixel(x + 1, 671), 0xFF0000F0u) << x;
  EXPECT_EQ(Pixel(501, 671), kPanel);
}

TEST_F(CanvasTest, UnloadedIconsAreNotDrawn) {
  Icons(12) = 0;
  MapScreen();
  DrawFilmStrip();
  EXPECT_EQ(Pixel(64, 671), kPanel);
  EXPECT_EQ(error_last(), 0);
}

TEST_F(CanvasTest, EveryMouseEventTheFrameTakesIsActivity) {
  headless::advance(30);
  MapScreen();
  const float before = LastMouseTime;
  EXPECT_LT(before, timer_seconds());
  Mouse(400, 300);
  MapScreen();
  EXPECT_EQ(LastMouseTime, timer_seconds());
  Mouse(960, 700);  // off the canvas too
  headless::advance(5);
  MapScreen();
  EXPECT_EQ(LastMouseTime, timer_seconds());
}

TEST_F(CanvasTest, UnderAModalLoopTheScreenIsDrawnButTakesNoInput) {
  LoadedList(3);
  Resize(100, 100);
  PaletteSelected = 1;
  ModalLoopsOpen = 1;
  const float idle_since = LastMouseTime;
  headless::advance(10);
  MouseOnCell(4, 4, 1 | 4);
  Key(SCAN_DOWN);
  MapScreen();
  EXPECT_EQ(WallGrid(4, 4), 0);
  EXPECT_EQ(ViewTop, 0);
  EXPECT_EQ(LastMouseTime, idle_since);
  EXPECT_EQ(CurrentTexture, TextureList(1).Handle);
  EXPECT_EQ(Pixel(400, 300), kBackground);
  // Everything is still there for the loop that owns the input.
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_poll(), 0);
  EXPECT_EQ(key_read(), std::string({'\0', static_cast<char>(SCAN_DOWN)}));

  Mouse(975, 200, 1);  // a slot click
  Mouse(970, 630, 1);  // the down arrow box
  MapScreen();
  MapScreen();
  EXPECT_EQ(PaletteSelected, 1);
  ModalLoopsOpen = 0;
  MapScreen();
  EXPECT_EQ(PaletteSelected, 2);  // the arrow box, now that the screen takes input
}

}  // namespace
