// The shared widgets: the strict point-in-rectangle test, the spinner, the release wait and
// the pop-up list with its placement, rows, wheel, keys, Esc and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/model.h"
#include "editor/widgets/widgets.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {

// The pop-up list's inside and frame colours; the frame is doubled, so a box reads frame, fill,
// frame going in from its outer corner.
constexpr Color ListFill = 0xFF464646, ListFrame = 0xFF9B9B9B;
// Every pixel no widget draws keeps this colour, so any other colour read back means something was
// drawn there.
constexpr Color Backdrop = 0xFF203040;

// Each test gets an empty model and a 1024 by 768 screen that holds only the backdrop.
class Widgets : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ModelClear();
    screen_set(image_new(1024, 768));
    dest_clear(Backdrop);
    // The list restores FramePage before drawing, so it must hold the plain backdrop for the
    // colour checks below.
    page_copy(display_get(), FramePage);
  }
  // Draining mouse_poll until it returns 0 applies the queued event before the widget reads the
  // pointer.
  static void PointerAt(int x, int y, int buttons = 0) {
    headless::mouse(headless::NOW, 0, x, y, buttons);
    while (mouse_poll() != 0) {
    }
  }
  // The list takes a 1-based array: texts[0] becomes item 1.
  static Array1<std::string> Items(const std::vector<std::string>& texts) {
    Array1<std::string> items;
    array_redim(items, 1, static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) items(static_cast<int>(i) + 1) = texts[i];
    return items;
  }
  static Color Screen(int x, int y) { return pixel_get(display_get(), x, y); }
};

}  // namespace

// ---------------------------------------------------------------- InRect

TEST(InRect, AllFourSidesAreStrictAndCornersAreNotPutInOrder) {
  struct Case {
    float x, y, x1, y1, x2, y2, inside;
  };
  // x 10 and 30 lie on the sides and count as outside, 11 and 29 inside; y 0.5 shows the test is
  // on floats; the last two cases swap the corners and the result is 0 for all points.
  for (Case c : {Case{10, 20, 10, 0, 30, 40, 0}, Case{11, 20, 10, 0, 30, 40, 1},
                 Case{29, 20, 10, 0, 30, 40, 1}, Case{30, 20, 10, 0, 30, 40, 0},
                 Case{20, 0, 10, 0, 30, 40, 0}, Case{20, 40, 10, 0, 30, 40, 0},
                 Case{20, 0.5f, 10, 0, 30, 40, 1}, Case{20, 20, 30, 0, 10, 40, 0},
                 Case{20, 20, 10, 40, 30, 0, 0}})
    EXPECT_EQ(InRect(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.inside)
        << c.x << "," << c.y << " in " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

// ---------------------------------------------------------------- WaitMouseRelease

TEST_F(Widgets, WaitMouseReleaseReturnsWithTheButtonUpAndDrawsNothing) {
  // The button is held at (5, 5), moves while still held after 30 polls and is let go at (7, 7)
  // after 60, so the wait must poll past both events.
  PointerAt(5, 5, 1);
  headless::mouse(headless::AFTER_POLLS, 30, 6, 6, 1);
  headless::mouse(headless::AFTER_POLLS, 60, 7, 7, 0);
  WaitMouseRelease();
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_EQ(mouse_x(), 7);
  // No frame was shown, so the wait only polls.
  EXPECT_TRUE(headless::frames().empty());
  WaitMouseRelease();  // already up: returns at once
}

// ---------------------------------------------------------------- SpinnerClick

TEST_F(Widgets, SpinnerStepsWhileAnArrowIsHeldAndLightsTheArrowUnderThePointer) {
  struct Case {
    int x, y, buttons;
    float result;
    bool upper_lit, lower_lit;
    double waited;
  };
  // The spinner at (450, 220) takes x 450 to 470 and y 223 to 251, both ends included; a held
  // arrow steps +1 on the upper one and -1 on the lower one and then waits 0.1 s, while a pointer
  // with no button only lights the arrow.
  const std::vector<Case> cases = {
      {450, 223, 0, 0, true, false, 0},   // edges inclusive: active, upper arrow lit
      {455, 230, 1, 1, true, false, 0.1}, {455, 240, 1, -1, false, true, 0.1},
      {455, 238, 1, 0, false, false, 0},  // the line between the arrows
      {455, 240, 0, 0, false, true, 0},   {471, 230, 1, 0, false, false, 0},
      {450, 252, 1, 0, false, false, 0},  {449, 230, 1, 0, false, false, 0},
      {455, 222, 1, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    dest_clear(Backdrop);
    PointerAt(c.x, c.y, c.buttons);
    const double start = headless::clock();
    EXPECT_EQ(SpinnerClick(450, 220), c.result) << c.x << "," << c.y;
    // headless::clock is the simulated time, so the 0.1 s wait after a step is measured without
    // real sleeping.
    EXPECT_NEAR(headless::clock() - start, c.waited, 0.02) << c.x << "," << c.y;
    EXPECT_EQ(Screen(460, 224) != Backdrop, c.upper_lit) << c.x << "," << c.y;
    EXPECT_EQ(Screen(460, 250) != Backdrop, c.lower_lit) << c.x << "," << c.y;
    EXPECT_EQ(Screen(460, 221), Backdrop);  // above the lit part
  }
}

// ---------------------------------------------------------------- PopupMenu

namespace {
// The frame's outer corners, both included.
struct Box {
  int left, top, right, bottom;
};
}  // namespace

TEST_F(Widgets, PopupOpensBesideThePointerAndFlipsWhereItWouldNotFit) {
  struct Case {
    std::vector<std::string> items;
    int x, y;
    Box box;
  };
  const std::string seventy(70, 'x');
  // Width is 8 pixels per character of the longest item plus 10 ("Paste": 50, seventy x's: 570),
  // height 16 per row plus 10; the box opens 10 pixels right of and below the pointer, and on each
  // side where it would leave the 1024 by 768 screen it flips to end 10 pixels before the pointer
  // (x 1000: 940 to 990).
  const std::vector<Case> cases = {
      {{"Copy", "Paste"}, 100, 100, {110, 110, 110 + 50, 110 + 42}},
      {{seventy, "b"}, 900, 750, {320, 698, 890, 740}},
      {{"Copy", "Paste"}, 1000, 100, {1000 - 10 - 50, 110, 990, 152}},
      {{"Copy", "Paste"}, 100, 740, {110, 740 - 10 - 42, 160, 730}},
  };
  for (const Case& c : cases) {
    // Restores the backdrop so an earlier case's list does not stay on the screen.
    page_copy(FramePage, display_get());
    // Esc is already waiting: the list is drawn once and answers -1.
    headless::key(headless::NOW, 0, 27);
    EXPECT_EQ(PopupMenu(Items(c.items), c.x, c.y), -1);
    EXPECT_EQ(Screen(c.box.left, c.box.top), ListFrame) << c.x << "," << c.y;
    EXPECT_EQ(Screen(c.box.right, c.box.bottom), ListFrame) << c.x << "," << c.y;
    EXPECT_EQ(Screen(c.box.left + 1, c.box.top + 1), ListFill) << c.x << "," << c.y;
    EXPECT_EQ(Screen(c.box.left + 2, c.box.top + 2), ListFrame) << c.x << "," << c.y;
    // The pixel just outside each corner keeps the backdrop, so the box ends exactly there.
    EXPECT_EQ(Screen(c.box.left - 1, c.box.top), Backdrop) << c.x << "," << c.y;
    EXPECT_EQ(Screen(c.box.right + 1, c.box.bottom), Backdrop) << c.x << "," << c.y;
  }
}

TEST_F(Widgets, PopupDrawsOverTheLastFinishedFrame) {
  // Drawn after FramePage was saved; the list starts from FramePage, so (500, 500), far from the
  // box, shows the backdrop again.
  dest_clear(0xFF00FF00);  // drawn since the last frame: replaced by the saved one
  headless::key(headless::NOW, 0, 27);
  PopupMenu(Items({"a", "b"}), 100, 100);
  EXPECT_EQ(Screen(500, 500), Backdrop);
}

TEST_F(Widgets, PopupAnswersTheRowUnderAClick) {
  // Box at (110, 110), rows of 16 pixels counted from 5 pixels above each written row.
  struct Case {
    int y;
    float item;
  };
  // Boundaries fall between y 126 and 127 and between 142 and 143; the box's top edge (110) counts
  // as item 1 and its bottom edge (184) as item 4.
  for (Case c : {Case{110, 1}, Case{126, 1}, Case{127, 2}, Case{142, 2}, Case{143, 3},
                 Case{168, 4}, Case{184, 4}}) {
    PointerAt(100, 100);
    // The pointer moves over the row first and the button goes down and up later, so the answer
    // comes with the release.
    headless::mouse(headless::AFTER_POLLS, 3, 130, c.y, 0);
    headless::mouse(headless::AFTER_POLLS, 6, 130, c.y, 1);
    headless::mouse(headless::AFTER_POLLS, 9, 130, c.y, 0);
    EXPECT_EQ(PopupMenu(Items({"one", "two", "three", "four"}), 100, 100), c.item) << c.y;
    EXPECT_EQ(mouse_button(1), 0);  // returns only with the button up
  }
}

TEST_F(Widgets, PopupTakesAQuickClickOnARow) {
  PointerAt(100, 100);
  // Press and release come on the same poll and still count as a click on row 2 (y 135).
  headless::mouse(headless::AFTER_POLLS, 3, 130, 135, 1);
  headless::mouse(headless::AFTER_POLLS, 3, 130, 135, 0);
  EXPECT_EQ(PopupMenu(Items({"one", "two", "three"}), 100, 100), 2);
}

TEST_F(Widgets, PopupHighlightMovesWithWheelAndKeysWithinTheList) {
  struct Case {
    std::vector<int> wheel;
    std::vector<int> scans;  // Up 72, Down 80
    float item;
  };
  // The highlight starts on item 1 and stops at 1 and 4: five steps down from item 1 give 4 and
  // two up give 1.
  const std::vector<Case> cases = {
      {{+1, +1}, {}, 3},         {{+1, +1, +1, +1, +1}, {}, 4}, {{-1, -1}, {}, 1},
      {{}, {80, 80}, 3},         {{}, {80, 80, 80, 80, 80, 80}, 4},
      {{}, {72}, 1},             {{+1, +1}, {72}, 2},
  };
  for (const Case& c : cases) {
    PointerAt(600, 600);  // outside the box: the pointer decides nothing
    for (int w : c.wheel) headless::mouse(headless::NOW, 0, 600, 600, 0, w);
    for (int s : c.scans) headless::key(headless::NOW, 0, 0, s);
    // Enter comes late, so every wheel step and key above is handled before the answer.
    headless::key(headless::AFTER_POLLS, 200, 13);
    EXPECT_EQ(PopupMenu(Items({"a", "b", "c", "d"}), 100, 100), c.item);
    // Drops any key the list left unread, so the next case starts with none.
    key_clear();
  }
}

TEST_F(Widgets, PopupEnterTakesTheHighlightAndEscCancels) {
  PointerAt(600, 600);
  // Enter with nothing moved takes item 1.
  headless::key(headless::NOW, 0, 13);
  EXPECT_EQ(PopupMenu(Items({"a", "b"}), 100, 100), 1);
  key_clear();
  headless::key(headless::AFTER_POLLS, 20, 27);
  EXPECT_EQ(PopupMenu(Items({"a", "b"}), 100, 100), -1);
}

TEST_F(Widgets, PopupClickOutsideItsBoxCancels) {
  PointerAt(100, 100);
  headless::mouse(headless::AFTER_POLLS, 3, 600, 600, 1);
  headless::mouse(headless::AFTER_POLLS, 6, 600, 600, 0);
  EXPECT_EQ(PopupMenu(Items({"Delete all in this area", "Copy"}), 100, 100), -1);
}

TEST_F(Widgets, PopupOpenedWithTheButtonHeldWaitsForAFreshPress) {
  // The held press and its release after moving to row 2 do not choose; the later press and
  // release on row 2 do.
  PointerAt(130, 120, 1);  // still held from the click that opened the list, over row 1
  headless::mouse(headless::AFTER_POLLS, 10, 130, 137, 1);  // moved to row 2, still held
  headless::mouse(headless::AFTER_POLLS, 20, 130, 137, 0);
  headless::mouse(headless::AFTER_POLLS, 30, 130, 137, 1);
  headless::mouse(headless::AFTER_POLLS, 40, 130, 137, 0);
  EXPECT_EQ(PopupMenu(Items({"Delete all in this area", "Copy"}), 100, 100), 2);
  EXPECT_EQ(mouse_button(1), 0);
}

TEST_F(Widgets, PopupHighlightsTheRowUnderThePointer) {
  PointerAt(130, 140);  // row 2
  // Esc comes after one frame, so the list is drawn with the pointer's row lit.
  headless::key(headless::AFTER_FRAMES, 1, 27);
  PopupMenu(Items({"one", "two", "three"}), 100, 100);
  // Row 2 is written at top + 5 + 16 in yellow on blue; rows 1 and 3 on the list's grey.
  EXPECT_EQ(Screen(118, 110 + 5 + 16 + 1), 0xFF0000FFu);
  EXPECT_EQ(Screen(118, 110 + 5 + 1), ListFill);
  EXPECT_EQ(Screen(118, 110 + 5 + 32 + 1), ListFill);
}
