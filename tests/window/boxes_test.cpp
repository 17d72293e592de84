// The error boxes on a real display, answered by keys and by mouse, inside the program's
// window and before it has one; and on standard error when there is no display.
#include <gtest/gtest.h>

#include <algorithm>

#include "display_support.h"

using namespace display_test;

namespace {

constexpr uint32_t TITLE_BAR = 0x0A246A;  // the boxes' title bar
constexpr uint32_t BORDER = 0x404040;

bool box_shown(const Shot& s) {
  for (int y = 0; y < s.height; y += 2)
    for (int x = 0; x < s.width; x += 4)
      if (s.at(x, y) == TITLE_BAR) return true;
  return false;
}

struct Outcome {
  std::vector<std::string> lines;
  int code;
};

// Starts window_boxes in a mode, waits for the box, answers it and collects the result.
// The server takes the windows of an ended program away only after it has ended: until the
// last box has gone from the screen, the new one cannot be told from it, and an answer
// sent on that picture would reach the new program before its box.
template <class Answer>
Outcome answer_box(const std::string& mode, Answer answer) {
  EXPECT_FALSE(box_shown(screenshot_until([](const Shot& s) { return !box_shown(s); })))
      << "the last box is gone";
  Child child = spawn({program_path("window_boxes"), mode});
  std::string line;
  EXPECT_TRUE(read_line(child, line)) << stderr_text(child);
  EXPECT_EQ(line, "ready");
  Shot shot = screenshot_until(box_shown);
  EXPECT_TRUE(box_shown(shot)) << mode;
  answer(shot);
  Outcome r;
  r.lines = read_rest(child);
  r.code = wait_exit(child);
  kill_child(child);
  return r;
}

bool continued(const Outcome& r) {
  return std::find(r.lines.begin(), r.lines.end(), "continued") != r.lines.end();
}

void press(const std::string& key) {
  // The pointer over the box's window, so the key goes there without a window manager.
  ASSERT_EQ(run_tool({"/usr/bin/xdotool", "mousemove", "512", "384", "key", key}), 0);
}

TEST(WindowBoxes, KeysAnswerTheBoxes) {
  ASSERT_FALSE(display_name().empty()) << "Xvfb did not start";
  struct Case {
    const char* mode;
    const char* key;
    bool goes_on;
  } cases[] = {
      {"error", "Return", true},          {"error", "y", true},
      {"error", "Y", true},               {"error", "n", false},
      {"error", "Escape", false},         {"critical", "Return", false},
      {"early-error", "Return", true},    {"early-error", "n", false},
      {"early-critical", "Return", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.key);
    Outcome r = answer_box(c.mode, [&](const Shot&) { press(c.key); });
    EXPECT_EQ(continued(r), c.goes_on);
    EXPECT_EQ(r.code, 0);  // No and the critical box end through the exit hook with 0
  }
}

// Finds the box's buttons from its frame: the title bar's extent and the border below.
struct Buttons {
  int yes_x = 0, no_x = 0, y = 0;
};
Buttons buttons_of(const Shot& s) {
  int x0 = s.width, x1 = -1, y0 = s.height;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.at(x, y) == TITLE_BAR) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
      }
  int bottom = y0 + 30;
  while (bottom < s.height && s.at(x0, bottom) != BORDER) ++bottom;
  int centre = (x0 + x1 + 1) / 2;
  return {centre - 49, centre + 49, bottom - 31};
}

TEST(WindowBoxes, ClickingAButtonAnswersTheBox) {
  ASSERT_FALSE(display_name().empty()) << "Xvfb did not start";
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Outcome r = answer_box("error", [&](const Shot& shot) {
      Buttons b = buttons_of(shot);
      int x = yes ? b.yes_x : b.no_x;
      ASSERT_EQ(run_tool({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(b.y),
                          "click", "1"}),
                0);
    });
    EXPECT_EQ(continued(r), yes);
    EXPECT_EQ(r.code, 0);
  }
}

// A box waiting for its answer sleeps until the server sends something (polling every few
// milliseconds, it woke some 200 times a second); uncovered, it is whole again unanswered.
TEST(WindowBoxes, AWaitingBoxSleepsAndIsWholeAgainWhenUncovered) {
  ASSERT_FALSE(display_name().empty()) << "Xvfb did not start";
  ASSERT_FALSE(box_shown(screenshot_until([](const Shot& s) { return !box_shown(s); })))
      << "the last box is gone";
  Child child = spawn({program_path("window_boxes"), "error"});
  std::string line;
  ASSERT_TRUE(read_line(child, line)) << stderr_text(child);
  ASSERT_TRUE(box_shown(screenshot_until(box_shown)));
  constexpr double MostPerSecond = 10;
  EXPECT_LE(fewest_wakeups(child.pid, MostPerSecond), MostPerSecond);
  cover_and_uncover();
  EXPECT_TRUE(box_shown(screenshot_until(box_shown))) << "the box drawn again";
  press("Return");
  Outcome r;
  r.lines = read_rest(child);
  r.code = wait_exit(child);
  kill_child(child);
  EXPECT_TRUE(continued(r));
  EXPECT_EQ(r.code, 0);
}

TEST(WindowBoxes, WithoutADisplayTheBoxGoesToStandardError) {
  struct Case {
    const char* mode;
    const char* title;
    const char* text;
    bool goes_on;
  } cases[] = {
      {"early-error", "Unhandled Error #76", "In main:\nPath not found\n\nContinue?", true},
      {"early-critical", "Critical Error", "Cannot find dynamic library file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Child child = spawn({program_path("window_boxes"), c.mode}, false);
    Outcome r;
    r.lines = read_rest(child);
    r.code = wait_exit(child);
    std::string err = stderr_text(child);
    EXPECT_NE(err.find(c.title), std::string::npos) << err;
    EXPECT_NE(err.find(c.text), std::string::npos) << err;
    EXPECT_EQ(continued(r), c.goes_on);
    EXPECT_EQ(r.code, 0);
  }
}

}  // namespace
