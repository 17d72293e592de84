// A click shorter than one pass of a loop: press and release queued together must still
// show the button down in one drain of the mouse queue and up in the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

class QuickClick : public HeadlessTest {};

// Drains the queue as every loop does and answers, per drain, the buttons of the last
// event taken and how many events the drain took.
struct Drain {
  int buttons, taken;
  bool operator==(const Drain&) const = default;
};
std::vector<Drain> DrainAll(int max_drains = 10) {
  std::vector<Drain> seen;
  for (int d = 0; d < max_drains; ++d) {
    int taken = 0;
    while (mouse_poll() != 0) ++taken;
    if (taken == 0) break;
    seen.push_back({(mouse_button(1) ? LEFT : 0) | (mouse_button(2) ? RIGHT : 0) |
                        (mouse_button(3) ? MIDDLE : 0),
                    taken});
  }
  return seen;
}

void Queue(const std::vector<int>& buttons) {
  for (int b : buttons) headless::mouse(headless::NOW, 0, 100, 100, b);
}

}  // namespace

TEST_F(QuickClick, EachPressIsSeenByOneDrainBeforeItsRelease) {
  struct Case {
    const char* name;
    std::vector<int> events;
    std::vector<Drain> drains;
  };
  const std::vector<Case> cases = {
      {"press and release", {LEFT, 0}, {{LEFT, 1}, {0, 1}}},
      {"moves while held", {LEFT, LEFT, LEFT, 0}, {{LEFT, 3}, {0, 1}}},
      {"moves before the press", {0, 0, LEFT, 0}, {{LEFT, 3}, {0, 1}}},
      {"double click", {LEFT, 0, LEFT, 0}, {{LEFT, 1}, {LEFT, 2}, {0, 1}}},
      {"right button", {RIGHT, 0}, {{RIGHT, 1}, {0, 1}}},
      {"middle button", {MIDDLE, 0}, {{MIDDLE, 1}, {0, 1}}},
      {"right clicked while left held", {LEFT, LEFT | RIGHT, LEFT, 0}, {{LEFT | RIGHT, 2}, {0, 2}}},
      // A release whose press an earlier drain took goes through at once.
      {"release only", {0}, {{0, 1}}},
      {"moves without buttons", {0, 0, 0}, {{0, 3}}},
  };
  for (const Case& c : cases) {
    headless::reset();
    Queue(c.events);
    EXPECT_EQ(DrainAll(), c.drains) << c.name;
  }
}

TEST_F(QuickClick, AReleaseAfterAnEarlierDrainIsNotHeldBack) {
  Queue({LEFT});
  EXPECT_EQ(DrainAll(), (std::vector<Drain>{{LEFT, 1}}));
  Queue({LEFT, 0});
  // The press was taken by the earlier drain, so this drain takes the release with the move.
  EXPECT_EQ(DrainAll(), (std::vector<Drain>{{0, 2}}));
}

TEST_F(QuickClick, TheHeldDrainReportsEmptyOnlyOnce) {
  Queue({LEFT, 0});
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_poll(), 0);
  EXPECT_EQ(mouse_button(1), -1);
  EXPECT_EQ(mouse_poll(), -1);
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_EQ(mouse_poll(), 0);
}
