// A key is held from its press until its release, and a button until it is let go, whatever
// modifiers changed and whatever box was up in between.
#include <gtest/gtest.h>

#include "display_support.h"

using namespace display_test;

namespace {

class WindowHeld : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(display_name().empty()) << "Xvfb did not start"; }
  void TearDown() override { kill_child(child); }

  // Starts window_held in a mode, with the pointer over its window so that keys reach it.
  void start(const std::string& mode) {
    child = spawn({program_path("window_held"), mode});
    std::string line;
    ASSERT_TRUE(read_line(child, line)) << stderr_text(child);
    ASSERT_EQ(line, "ready");
    const unsigned long window = window_find("window_held");
    ASSERT_NE(window, 0u);
    const Geometry g = window_geometry(window);
    x = g.x + 300;
    y = g.y + 200;
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
  }

  void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    ASSERT_EQ(run_tool(all), 0);
  }

  // Reads the program's lines up to and including `last`; false when it never comes.
  bool through(const std::string& last) {
    std::string line;
    while (read_line(child, line, 20)) {
      lines.push_back(line);
      if (line == last) return true;
    }
    return false;
  }

  Child child;
  int x = 0, y = 0;
  std::vector<std::string> lines;
};

// A key let go with another modifier down types another character (Space with Ctrl a zero,
// "a" with Shift an "A"); it is let go all the same.
TEST_F(WindowHeld, AKeyLetGoAfterAModifierChangedIsLetGo) {
  struct Case {
    const char* key;
    const char* modifier;
  } cases[] = {{"space", "Control_L"}, {"a", "Shift_L"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + c.modifier);
    lines.clear();
    start("keys");
    xdotool({"keydown", c.key, "keydown", c.modifier, "keyup", c.key, "keyup", c.modifier});
    xdotool({"key", "q"});
    EXPECT_TRUE(through("done held")) << testing::PrintToString(lines);
    EXPECT_EQ(wait_exit(child), 0);
  }
}

// Space let go while an error box is up is let go for the program once the box is answered.
TEST_F(WindowHeld, AKeyLetGoWhileABoxIsUpIsLetGo) {
  start("keys");
  xdotool({"keydown", "space", "key", "e"});
  ASSERT_TRUE(through("box"));
  // The program serves no input between saying so and putting the box up.
  xdotool({"keyup", "space", "key", "Return"});
  ASSERT_TRUE(through("continued"));
  xdotool({"key", "q"});
  EXPECT_TRUE(through("done held")) << testing::PrintToString(lines);
  EXPECT_EQ(wait_exit(child), 0);
}

// The left button pressed raises a box and is let go while the box is up: the first click
// after the box counts.
TEST_F(WindowHeld, TheFirstClickAfterABoxRaisedWithTheButtonHeldCounts) {
  start("click-box");
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(through("box"));
  xdotool({"mouseup", "1", "key", "Return"});
  ASSERT_TRUE(through("continued"));
  xdotool({"click", "1", "key", "q"});
  through("done held");
  const std::vector<std::string> expected = {"box", "continued", "click", "done held"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(wait_exit(child), 0);
}

}  // namespace
