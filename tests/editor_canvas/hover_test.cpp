// The hover information: kind words, TextureNumberAt, the twelve lines, the idle timer and
// when the comment box shows.
#include <gtest/gtest.h>

#include "tests/editor_canvas/hover_fixture.h"

namespace {

// Each decimal digit of the code names one kind (1, 2, 3), so 12, 13, 23 and 123 join two or three
// words. Codes 0, 4 and -1 give no words, and the font stays 8 afterwards.
TEST_F(HoverTest, KindWordsFollowTheCellKindCode) {
  struct Case {
    int32_t code;
    const char* words;
  };
  const Case cases[] = {{0, ""},
                        {1, " Zed, "},
                        {2, " Zem, "},
                        {3, " Strop, "},
                        {12, "Zed a zem, "},
                        {13, "Zed a strop, "},
                        {23, "Strop a zem, "},
                        {123, "Zed, strop a zem, "},
                        {4, ""},
                        {-1, ""}};
  for (const Case& c : cases) {
    // The same cell is rewritten for every case, so no earlier code can leak into the next one.
    CellKindGrid(3, 4) = c.code;
    MapFrame f;
    f.HoverCellX = 3;
    f.HoverCellY = 4;
    HoverKindStep(f);
    EXPECT_EQ(f.KindText, c.words) << c.code;
  }
  EXPECT_EQ(font_get(), 8);
}

// The print mode starts at 2. The space printed afterwards paints its background colour, so the
// step must switch to a mode that fills behind text.
TEST_F(HoverTest, KindStepSetsTheFillingPrintMode) {
  print_mode_set(2);
  color_set(0xFFFFFFFF, 0xFF112233);
  MapFrame f;
  HoverKindStep(f);
  text_print_at(100, 100, " ");
  // (103, 103) lies inside the 8 by 8 cell of the space printed at (100, 100).
  EXPECT_EQ(Pixel(103, 103), 0xFF112233u);
}

TEST_F(HoverTest, TextureNumberAtReportsTheActiveLayersEntry) {
  // Start-up leaves one empty entry at index 0, so these three become entries 1, 2 and 3. The
  // number is printed with a leading space.
  int32_t a = AddLoaded(), b = AddLoaded(), c = AddLoaded();  // entries 1, 2, 3
  WallGrid(2, 2) = c;
  FloorGrid(2, 2) = a;
  CeilingGrid(2, 2) = b;
  struct Case {
    int button;
    const char* number;
  };
  for (Case k : {Case{BtnDrawWall, " 3"}, Case{BtnDrawFloor, " 1"}, Case{BtnDrawCeiling, " 2"}}) {
    Latch(k.button);
    EXPECT_EQ(TextureNumberAt(2, 2), k.number) << k.button;
  }
  (void)b;
}

// Neither a zero cell nor a -1 cell matches, even with a -1 entry in the list, and the lookup sets
// no error.
TEST_F(HoverTest, TextureNumberAtMatchesOnlyLoadedHandles) {
  // The list as start-up leaves it: one empty entry. An empty cell is no texture.
  EXPECT_EQ(TextureNumberAt(1, 1), "");
  int32_t a = AddLoaded();
  Latch(BtnDrawFloor);
  WallGrid(1, 1) = a;
  EXPECT_EQ(TextureNumberAt(1, 1), "");  // the floor layer is empty there
  AddEntry(-1);                          // a texture that failed to load
  FloorGrid(1, 1) = -1;
  EXPECT_EQ(TextureNumberAt(1, 1), "");
  EXPECT_EQ(error_last(), 0);
}

// Handle a sits at entries 1 and 2, and the later one is reported.
TEST_F(HoverTest, TextureNumberAtReportsTheLastOfTwoEqualEntries) {
  int32_t a = AddLoaded();
  AddEntry(a);
  WallGrid(5, 5) = a;
  EXPECT_EQ(TextureNumberAt(5, 5), " 2");
}

TEST_F(HoverTest, TextureNumberAtOutsideTheGridsRaisesError9) {
  error_log_clear();
  TextureNumberAt(11, 0);
  EXPECT_EQ(error_last(), 9);
}

class HoverLinesTest : public HoverTest {
 protected:
  void SetUp() override {
    HoverTest::SetUp();
    ViewLeft = ViewTop = 0;
    WallHeightFrom = -2;
    WallHeightTo = 2;
    FloorHeightFrom = -2;
    FloorHeightTo = -1.5f;
    CeilingHeightFrom = 2;
    CeilingHeightTo = 2.25f;
    ShowComments = 1;
    CommentDelay = 2;
  }
  // One information step with the mouse over cell (x, y) of a view starting at 0, 0.
  MapFrame Hover(int x, int y, float effect = 0) {
    MapFrame f;
    f.HoverCellX = float(x);
    f.HoverCellY = float(y);
    f.LayerTextureSpan = 1;
    f.LayerTextureEffect = effect;
    HoverKindStep(f);
    // With the view at 0, 0, column x spans pixels 23 + 25(x-1) to 23 + 25x. For x = 3 that is 73
    // to 98, so 86 falls inside it. MouseAt comes after the kind step because the information step
    // reads KindText.
    MouseAt(23 + 25 * x - 12, 18 + 25 * y - 12);
    HoverInfoStep(f);
    return f;
  }
};

TEST_F(HoverLinesTest, PaintedWallCellGivesTheTwelveLines) {
  AddLoaded();
  AddLoaded();
  int32_t t = AddLoaded();
  Paint(WallGrid, 3, 2, t);
  WallHeightGrid(3, 2) = {-2, 2, 1, 0};
  CeilingHeightGrid(3, 2) = {2, 2, 1, 0};
  FloorHeightGrid(3, 2) = {-.5f, 0, 1, 0};
  MapFrame f = Hover(3, 2);
  ASSERT_EQ(f.InfoLines.lo, 1);
  ASSERT_EQ(f.InfoLines.hi, 12);
  const char* expected[12] = {"texture nr: 3 object type:  Zed, ",
                              "WALL height from:-2 height to: 2",
                              "CEILING height from: 2 height to: 2",
                              "FLOOR height from:-.5 height to: 0",
                              "total place 1 texture over 1 objects",
                              "applied effect to texture: NONE",
                              "----------------------------------",
                              "actual settings:",
                              "----------------------------------",
                              "WALL height from: -2 to: 2",
                              "FLOOR height from: -2 to:-1.5",
                              "CEILING height from:  2 to: 2.25"};
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(f.InfoLines(i), expected[i - 1]) << "line " << i;
}

// With the floor layer latched and the cell empty, no number is given. The zero wall heights are
// equal and so read UNUSED, and effect 3 prints as " 3".
TEST_F(HoverLinesTest, EqualWallHeightsAreUnusedAndEffectShowsItsNumber) {
  Latch(BtnDrawFloor);
  MapFrame f = Hover(4, 4, 3);
  EXPECT_EQ(f.InfoLines(1), "texture nr: object type: ");
  EXPECT_EQ(f.InfoLines(2), "WALL height from:UNUSED height to:UNUSED");
  EXPECT_EQ(f.InfoLines(3), "CEILING height from: 0 height to: 0");
  EXPECT_EQ(f.InfoLines(6), "applied effect to texture:  3");
}

TEST_F(HoverLinesTest, NothingRunsOnTheCanvasEdges) {
  // Each point lies just outside the open canvas rectangle, or in the screen corner.
  const int points[][2] = {{23, 100}, {920, 100}, {100, 18}, {100, 666}, {5, 5}};
  for (auto& p : points) {
    MouseAt(p[0], p[1]);
    headless::mouse(headless::NOW, 0, p[0], p[1]);  // a late event that must stay queued
    MapFrame f;
    HoverInfoStep(f);
    EXPECT_EQ(f.InfoLines.hi, -1) << p[0] << "," << p[1];
    // MouseAt drained the queue, so -1 here means the late event was still waiting.
    EXPECT_EQ(mouse_poll(), -1);
  }
}

class CommentShowTest : public HoverLinesTest {
 protected:
  void SetUp() override {
    HoverLinesTest::SetUp();
    int32_t t = AddLoaded();
    CurrentTexture = float(t);
    Paint(WallGrid, 5, 5, t);
  }
  // Yellow is the box fill, and the screen is cleared first so that only a new box can count.
  bool BoxShown() {
    dest_clear(0);
    Hover(5, 5);
    return CountColor(Yellow) > 0;
  }
};

TEST_F(CommentShowTest, BoxShowsOnceTheMouseRestedForTheDelay) {
  LastMouseTime = timer_seconds();
  EXPECT_FALSE(BoxShown());
  headless::advance(2.5);
  EXPECT_TRUE(BoxShown());
  // Drawing the box restores white on black.
  EXPECT_EQ(color_foreground_get(), 0xFFFFFFFFu);
  EXPECT_EQ(color_background_get(), 0xFF000000u);
}

// The event queued after MouseAt is taken by the information step. It resets LastMouseTime to now,
// so five idle seconds still show no box.
TEST_F(CommentShowTest, LateMouseEventRestartsTheIdleTime) {
  LastMouseTime = timer_seconds();
  headless::advance(5);
  MapFrame f;
  f.HoverCellX = f.HoverCellY = 5;
  HoverKindStep(f);
  MouseAt(23 + 25 * 5 - 12, 18 + 25 * 5 - 12);
  headless::mouse(headless::NOW, 0, 240, 240);
  dest_clear(0);
  HoverInfoStep(f);
  EXPECT_EQ(CountColor(Yellow), 0);
  EXPECT_EQ(LastMouseTime, timer_seconds());
  EXPECT_EQ(mouse_poll(), 0);  // one event taken, the queue empty
}

TEST_F(CommentShowTest, WhileAButtonIsHeldItsReleaseStaysQueued) {
  for (int button : {1, 4}) {  // left, middle
    MapFrame f;
    f.HoverCellX = f.HoverCellY = 5;
    MouseAt(136, 131);
    headless::mouse(headless::NOW, 0, 136, 131, button);
    ASSERT_EQ(mouse_poll(), -1);
    headless::mouse(headless::NOW, 0, 136, 131, 0);
    HoverInfoStep(f);
    // Mask 4 is the middle button, which mouse_button reports as button 3.
    EXPECT_NE(mouse_button(button == 1 ? 1 : 3), 0) << button;
    // The release is left for the next frame's drain.
    bool released = false;
    // The release may need two polls to arrive.
    for (int poll = 0; poll < 2 && !released; ++poll) released = mouse_poll() != 0;
    EXPECT_TRUE(released) << button;
    EXPECT_EQ(mouse_button(1) | mouse_button(3), 0) << button;
  }
}

// While a modal loop is open, the information step takes no event.
TEST_F(CommentShowTest, UnderAModalLoopTheQueueIsLeftAlone) {
  LastMouseTime = timer_seconds();
  headless::advance(5);
  ModalLoopsOpen = 1;
  MapFrame f;
  f.HoverCellX = f.HoverCellY = 5;
  MouseAt(136, 131);
  headless::mouse(headless::NOW, 0, 300, 300);
  HoverInfoStep(f);
  EXPECT_EQ(mouse_poll(), -1);
  ModalLoopsOpen = 0;
}

TEST_F(CommentShowTest, SettingsThatKeepTheBoxAway) {
  struct Case {
    float show, delay;
    double idle;
    bool shown;
  };
  // ShowComments 0.4 hides the box and 0.6 shows it. The idle time must exceed the delay: 0
  // against 0 shows nothing, while 0.1 against 0 shows the box.
  const Case cases[] = {{1, 2, 2.5, true},  {0, 2, 2.5, false},  {0.4f, 2, 2.5, false},
                        {0.6f, 2, 2.5, true}, {1, 0, 0.1, true}, {1, 0, 0, false},
                        {1, 5, 4.5, false}};
  for (const Case& c : cases) {
    ShowComments = c.show;
    CommentDelay = c.delay;
    LastMouseTime = timer_seconds();
    headless::advance(c.idle);
    EXPECT_EQ(BoxShown(), c.shown) << c.show << " " << c.delay << " " << c.idle;
  }
}

// Only cell (5, 5) is painted, so the empty cell beside it shows no box even after a long idle
// time.
TEST_F(CommentShowTest, EmptyCellShowsNoBox) {
  LastMouseTime = timer_seconds();
  headless::advance(5);
  dest_clear(0);
  Hover(6, 5);
  EXPECT_EQ(CountColor(Yellow), 0);
}

TEST_F(CommentShowTest, IdleTimeCountsAcrossMidnight) {
  headless::reset(86400 - 1);
  // After the reset, a fresh 1024 by 768 screen is set so the box has somewhere to draw.
  screen_set(image_new(1024, 768));
  LastMouseTime = timer_seconds();
  // The timer wraps to about 0.5, yet the idle time counts as 1.5 seconds, which is still under
  // the 2 second delay.
  headless::advance(1.5);  // just past midnight: the timer starts again near 0
  ASSERT_LT(timer_seconds(), 1.0f);
  EXPECT_FALSE(BoxShown());
  // Now 2.5 seconds have passed since LastMouseTime, which is more than the delay, so the box
  // shows.
  headless::advance(1);
  EXPECT_TRUE(BoxShown());
}

}  // namespace
