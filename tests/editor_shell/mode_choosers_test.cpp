// The layer and mouse mode choosers: the closed chooser, the list's rows and keys, the press
// that opens it, the press that closes it, and settings edited by hand out of range.
#include <gtest/gtest.h>

#include "settings_dialog_fixture.h"

namespace {

// The anchors each chooser is called with. The press that opens a list, the rows under the pointer
// and the closed chooser's text are all placed by offsets from these points.
constexpr int LayersX = 385, LayersY = 455, MouseX = 584, MouseY = 415;

// Says which chooser Run calls (ChooseLayersMode when layers is true, ChooseMouseMode otherwise),
// where it is anchored, and count, its number of entries.
struct List {
  bool layers;
  int x, y, count;
};
// Layers is given 5 entries, so values 0 to 4, and Mouse 2, so values 0 and 1.
const List Layers = {true, LayersX, LayersY, 5};
const List Mouse = {false, MouseX, MouseY, 2};

class ModeChooserTest : public SettingsDialogTest {
 protected:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    // Restart replaces the screen, so the looping tests call PrepareScreen again after each
    // Restart.
    PrepareScreen();
  }
  // What Grid Setup leaves for the choosers: its frame on page 2, the 8 by 8 font and texts
  // that keep the background.
  static void PrepareScreen() {
    font_set(8);
    print_mode_set(2);
    color_set_background(DialogGrey);
    page_copy(display_get(), 2);
  }
  // As Grid Setup calls a chooser: after taking every queued mouse event.
  static void Run(const List& l) {
    // The empty body only discards events until mouse_poll returns 0; events scripted for later
    // frames are still delivered afterwards.
    while (mouse_poll() != 0) {
    }
    if (l.layers)
      ChooseLayersMode(static_cast<int16_t>(l.x), static_cast<int16_t>(l.y));
    else
      ChooseMouseMode(static_cast<int16_t>(l.x), static_cast<int16_t>(l.y));
  }
  // LayersMode is widened to float so both lists compare with the cases' float values. SetValue
  // truncates toward zero for layers, so only MouseMode can hold a fraction such as 7.6.
  static float Value(const List& l) { return l.layers ? LayersMode : MouseMode; }
  static void SetValue(const List& l, float v) {
    if (l.layers)
      LayersMode = static_cast<int16_t>(v);
    else
      MouseMode = v;
  }
  // A short click on the arrow, released during the list's opening pause with the pointer
  // moved to (x, y).
  static void OpenWithPointerAt(const List& l, int x, int y) {
    // The press is 3 pixels right of and below the anchor, within the arrow's hit area, which
    // ArrowHitAreaIsStrict bounds to offsets of at most 9 on each axis.
    headless::mouse(headless::NOW, 0, l.x + 3, l.y + 3, LeftButton);
    headless::mouse(headless::AT_TIME, 0.1, x, y, 0);
  }
  // (100, 100) lies on neither list, so no row is under the pointer and only the keys move the
  // highlight.
  static void OpenWithPointerAway(const List& l) { OpenWithPointerAt(l, 100, 100); }
};

// The cases sit on either side of row edges: dy 15 is still row 0 and dy 16 is row 1. In the mouse
// list, dy 29 is still row 1.
TEST_F(ModeChooserTest, PointerRowsOfBothLists) {
  struct Case {
    const List* list;
    int dy;  // pointer's my - y
    float expected;
  };
  const Case cases[] = {
      {&Layers, -4, 0}, {&Layers, 15, 0}, {&Layers, 16, 1}, {&Layers, 35, 2}, {&Layers, 55, 2},
      {&Layers, 56, 3}, {&Layers, 74, 3}, {&Layers, 75, 4}, {&Layers, 89, 4}, {&Mouse, 15, 0},
      {&Mouse, 16, 1},  {&Mouse, 29, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.list->layers ? "layers " : "mouse ") << c.dy);
    Restart();
    PrepareScreen();
    // The start is the entry after the expected one, wrapped by count, so keeping the old value
    // fails the case. For example, Layers expecting 4 starts at (4 + 1) % 5 = 0.
    const float start = static_cast<float>((static_cast<int>(c.expected) + 1) % c.list->count);
    SetValue(*c.list, start);
    // 100 pixels right of the arrow keeps the pointer over the list, at the row under test.
    OpenWithPointerAt(*c.list, c.list->x + 100, c.list->y + c.dy);
    KeyAt(3, 13);
    Run(*c.list);
    EXPECT_EQ(Value(*c.list), c.expected);
  }
}

TEST_F(ModeChooserTest, BelowTheMouseListNothingChangesAndNothingCloses) {
  MouseMode = 0;
  // dy 30 is below the mouse list's last row, which ends by dy 29.
  OpenWithPointerAt(Mouse, MouseX + 50, MouseY + 30);
  Press(3, MouseX + 50, MouseY + 30);
  headless::mouse(headless::AFTER_FRAMES, 4, MouseX + 50, MouseY + 30, 0);
  KeyAt(6, 0, SCAN_DOWN);  // the list is still open to take it
  KeyAt(8, 13);
  Run(Mouse);
  // The press below the list changed nothing and closed nothing. Only the Down key moved 0 to 1,
  // and Enter closed the list.
  EXPECT_EQ(MouseMode, 1);
}

TEST_F(ModeChooserTest, KeysWrapAndOnlyEnterCloses) {
  struct Case {
    const List* list;
    float start;
    std::vector<std::pair<int, int>> keys;  // ascii, scan; Enter is added last
    float expected;
  };
  const Case cases[] = {
      {&Layers, 0, {{0, SCAN_UP}}, 4},
      {&Layers, 4, {{0, SCAN_DOWN}}, 0},
      {&Layers, 1, {{0, SCAN_DOWN}, {0, SCAN_DOWN}}, 3},
      {&Mouse, 0, {{0, SCAN_UP}}, 1},
      {&Mouse, 1, {{0, SCAN_DOWN}}, 0},
      {&Layers, 2, {{27, 0}, {'a', 0}, {0, SCAN_LEFT}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.list->layers ? "layers " : "mouse ") << c.start);
    Restart();
    PrepareScreen();
    SetValue(*c.list, c.start);
    OpenWithPointerAway(*c.list);
    // Keys land on frames 4, 6 and so on, and Enter two frames after the last key. With two keys:
    // 4, 6, then Enter at 8.
    int frame = 2;
    for (const auto& key : c.keys) KeyAt(frame++ * 2, key.first, key.second);
    KeyAt(frame * 2, 13);
    Run(*c.list);
    // Up from the first entry wraps to the last one (4 or 1), and Down from the last wraps to 0.
    // Esc, 'a' and Left leave the value at 2.
    EXPECT_EQ(Value(*c.list), c.expected);
    EXPECT_TRUE(error_log().empty());
  }
}

TEST_F(ModeChooserTest, PointerOnARowOutweighsTheKeys) {
  LayersMode = 0;
  // dy 45 falls between dy 35 and dy 55, which PointerRowsOfBothLists both maps to row 2.
  OpenWithPointerAt(Layers, LayersX + 100, LayersY + 45);  // row 2
  KeyAt(2, 0, SCAN_UP);
  KeyAt(4, 0, SCAN_DOWN);
  KeyAt(6, 0, SCAN_DOWN);
  KeyAt(8, 13);
  Run(Layers);
  // The keys alone would go 0, then 4, then 0, then 1. The result 2 shows that the row under the
  // pointer wins.
  EXPECT_EQ(LayersMode, 2);
}

TEST_F(ModeChooserTest, ArrowHitAreaIsStrict) {
  struct Case {
    int dx, dy;
    bool opens;
  };
  const Case cases[] = {{9, 9, true}, {-9, -9, true}, {10, 0, false}, {-10, 0, false},
                        {0, 10, false}, {0, -10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Restart();
    PrepareScreen();
    LayersMode = 3;
    headless::mouse(headless::NOW, 0, LayersX + c.dx, LayersY + c.dy, LeftButton);
    headless::mouse(headless::AT_TIME, 0.1, 100, 100, 0);
    KeyAt(3, 13);
    Run(Layers);
    // A chooser that never opens presents no frame, so an empty frame list means the press missed
    // the arrow.
    EXPECT_EQ(!headless::frames().empty(), c.opens);
    // When the list does open, Enter with the pointer away keeps the highlighted current entry, 3.
    EXPECT_EQ(LayersMode, 3);
  }
}

TEST_F(ModeChooserTest, ShortClickInsideTheListAreaHighlightsRowZero) {
  LayersMode = 3;
  // The release point is dy 3 from the anchor, which the row cases map to row 0.
  OpenWithPointerAt(Layers, LayersX + 3, LayersY + 3);
  KeyAt(3, 13);
  Run(Layers);
  EXPECT_EQ(LayersMode, 0);
}

TEST_F(ModeChooserTest, LongPressOnTheArrowTakesRowZeroAndReturnsWithTheButtonUp) {
  LayersMode = 3;
  headless::mouse(headless::NOW, 0, LayersX + 3, LayersY + 3, LeftButton);
  // The release is counted in polls, not frames, so it arrives while the chooser waits for the
  // button without presenting anything.
  ReleaseWhileWaiting(LayersX + 3, LayersY + 3);
  Run(Layers);
  EXPECT_EQ(LayersMode, 0);
  EXPECT_EQ(headless::frames().size(), 1u);  // closed in the list's first pass
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_NEAR(headless::frames()[0].time, 0.3, 1e-9);  // shown after the opening pause
}

TEST_F(ModeChooserTest, ClickOnARowClosesOnlyOnceTheButtonIsUp) {
  MouseMode = 0;
  OpenWithPointerAway(Mouse);
  // dy 20 lies between dy 16 and dy 29, which is row 1 of the mouse list.
  Press(4, MouseX + 60, MouseY + 20);
  ReleaseWhileWaiting(MouseX + 60, MouseY + 20);
  Run(Mouse);
  EXPECT_EQ(MouseMode, 1);
  EXPECT_EQ(mouse_button(1), 0);
}

// While the user acts (here a key held down) the list runs pass after pass, at its limit.
TEST_F(ModeChooserTest, ListIsLimitedToFiftyPassesASecond) {
  headless::key_hold(headless::NOW, 0, 0, 42, true);  // Shift
  OpenWithPointerAway(Layers);
  KeyAt(50, 13);
  Run(Layers);
  const size_t passes = headless::frames().size();
  // The first pass is shown at 0.3 s, and each later pass adds 1/50 s. For example, 11 passes end
  // at 0.3 + 10 / 50 = 0.5 s.
  EXPECT_NEAR(headless::clock(), 0.3 + (passes - 1) / 50.0, 1e-6);
}

TEST_F(ModeChooserTest, ClosedChooserShowsTheCurrentEntryAndHoverMark) {
  LayersMode = 1;
  // The pointer is 2 pixels right of the anchor, enough to bring up the hover mark without a
  // press.
  headless::mouse(headless::NOW, 0, LayersX + 2, LayersY);
  Run(Layers);
  frame_display();
  const headless::Frame& f = LastFrame();
  // The entry's text is drawn 20 pixels right of the anchor, on ground 0 rather than the dialog
  // grey.
  EXPECT_TRUE(ShowsText(f, LayersX + 20, LayersY, "Show actual layer only", 0));
  EXPECT_EQ(headless::frame_pixel(f, LayersX - 5, LayersY + 14), 0xFFFFFFFFu);
  EXPECT_EQ(headless::frame_pixel(f, LayersX + 355, LayersY - 5), 0xFFFFFFFFu);
  EXPECT_NE(headless::frame_pixel(f, LayersX + 4, LayersY + 9), 0u);  // the hover mark
  // The only frame is the one frame_display presented, so the closed chooser presented none of its
  // own.
  EXPECT_TRUE(headless::frames().size() == 1u);
}

TEST_F(ModeChooserTest, HandEditedValuesShowAndOpenOnTheNearestEntry) {
  struct Case {
    const List* list;
    float value;
    float nearest;
    const char* text;
  };
  // Out-of-range values go to the nearest end: 9 gives 4 and -3 gives 0. Fractions go to a nearby
  // entry: 7.6 gives 1, and both 0.4 and 0.5 give 0.
  const Case cases[] = {
      {&Layers, 9, 4, "Don't show textures, use QUAD, one layer"},
      {&Layers, -3, 0, "Show all layers. Separate it using ALPHA"},
      {&Mouse, 7.6f, 1, "In blocks"},
      {&Mouse, -0.7f, 0, "Single squares"},
      {&Mouse, 0.4f, 0, "Single squares"},
      {&Mouse, 0.5f, 0, "Single squares"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.list->layers ? "layers " : "mouse ") << c.value);
    Restart();
    PrepareScreen();
    SetValue(*c.list, c.value);
    Run(*c.list);  // closed: no press
    frame_display();
    EXPECT_TRUE(ShowsText(LastFrame(), c.list->x + 20, c.list->y, c.text, 0));
    OpenWithPointerAway(*c.list);
    KeyAt(3, 13);
    Run(*c.list);
    // Closing with Enter writes the nearest entry back, replacing the hand-edited value.
    EXPECT_EQ(Value(*c.list), c.nearest);
    // Out-of-range values raise no message box, either while shown closed or while open.
    EXPECT_TRUE(headless::boxes().empty());
  }
}

}  // namespace
