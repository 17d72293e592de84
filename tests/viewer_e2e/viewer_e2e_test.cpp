// The two viewer programs of the runnable folder on a private X display (Xvfb): what a person
// sees (textured walls over the bar), the Up arrow walking, Esc ending, and each program's
// own default map. Each test runs the programs from its own copy of the runnable folder: a
// viewer writes the map's textures into "SWAPP" beside itself, and two viewers sharing one
// folder would write the files the other is reading.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "window/display_support.h"

namespace {

using display_test::Shot;

constexpr int Width = 1024, Height = 768;

bool BarShown(const Shot& s) {
  if (s.width != Width || s.height != Height) return false;
  for (int y = Height - 100; y < Height; y += 9)
    for (int x = 0; x < Width; x += 31)
      if (s.at(x, y) != 0x323200) return false;
  return s.at(Width - 1, Height - 1) == 0x323200 && s.at(0, Height - 100) == 0x323200;
}

int ColoursAboveBar(const Shot& s) {
  std::set<unsigned> colours;
  for (int y = 0; y < Height - 100; y += 2)
    for (int x = 0; x < Width; x += 2) colours.insert(s.at(x, y));
  return int(colours.size());
}

// Pixels above the bar that differ between two pictures.
int Differing(const Shot& a, const Shot& b) {
  int n = 0;
  for (int y = 0; y < Height - 100; y += 2)
    for (int x = 0; x < Width; x += 2) n += a.at(x, y) != b.at(x, y);
  return n;
}

constexpr int Sampled = (Width / 2) * ((Height - 100) / 2);

bool Textured(const Shot& s) { return BarShown(s) && ColoursAboveBar(s) > 200; }

int RunTool(const std::vector<std::string>& args) { return display_test::run_tool(args); }

class ViewerOnDisplay : public display_test::DisplaySuite {
 protected:
  void SetUp() override {
    DisplaySuite::SetUp();
    if (IsSkipped()) return;
    folder_ = display_test::folder_copy(RUN_DIR, {"viewer", "viewer-demo", "map"});
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { display_test::folder_remove(folder_); }

  std::string Program(const std::string& name) const { return folder_ + "/" + name; }

  // The textured picture once it has settled (the first passes may still turn the view while
  // the pointer is being centred).
  static Shot SettledPicture() {
    Shot shot = display_test::screenshot_until(Textured);
    const double end = display_test::now() + display_test::PATIENCE;
    for (;;) {
      display_test::pause(0.3);
      Shot next = display_test::screenshot();
      const bool settled = Textured(next) && Differing(shot, next) == 0;
      shot = next;
      if (settled || display_test::now() > end) break;
    }
    return shot;
  }

  // Starts a program, takes its settled picture and ends it with Esc, checking the code.
  static Shot PictureOf(const std::vector<std::string>& args) {
    display_test::Child program = display_test::spawn(args);
    const Shot shot = SettledPicture();
    RunTool({"xdotool", "key", "Escape"});
    EXPECT_EQ(display_test::wait_exit(program), 0) << args[0];
    return shot;
  }

  std::string folder_;
};

TEST_F(ViewerOnDisplay, ViewerShowsTexturedWallsWalksOnUpAndEndsOnEsc) {
  display_test::Child viewer = display_test::spawn({Program("viewer")});
  const Shot first = SettledPicture();
  ASSERT_TRUE(BarShown(first)) << "the bar (50, 50, 0) over the bottom 100 rows";
  EXPECT_GT(ColoursAboveBar(first), 200) << "textured walls above the bar";
  EXPECT_NE(first.at(Width / 2, Height - 101), 0x323200u) << "the bar is exactly 100 rows";

  EXPECT_EQ(RunTool({"xdotool", "key", "Up"}), 0);
  const Shot walked = display_test::screenshot_until(
      [&](const Shot& s) { return Differing(first, s) > Sampled / 10; });
  EXPECT_GT(Differing(first, walked), Sampled / 10) << "the Up arrow changes the picture";
  EXPECT_TRUE(BarShown(walked));

  EXPECT_EQ(RunTool({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(display_test::wait_exit(viewer), 0);
}

// Nobody touching it, the viewer sleeps (running flat out it woke hundreds of times a second
// and kept a core and more busy); uncovered, its window shows the same picture again.
TEST_F(ViewerOnDisplay, StandingStillItSleepsAndIsWholeAgainWhenUncovered) {
  display_test::Child viewer = display_test::spawn({Program("viewer")});
  const Shot settled = SettledPicture();
  ASSERT_TRUE(Textured(settled)) << display_test::stderr_text(viewer);
  constexpr double MostPerSecond = 10, MostOfACore = 0.1;
  EXPECT_LE(display_test::least_cpu_share(viewer.pid, MostOfACore), MostOfACore);
  EXPECT_LE(display_test::fewest_wakeups(viewer.pid, MostPerSecond), MostPerSecond);
  display_test::cover_and_uncover();
  const Shot uncovered =
      display_test::screenshot_until([&](const Shot& s) { return Differing(settled, s) == 0; });
  EXPECT_EQ(Differing(settled, uncovered), 0);
  EXPECT_TRUE(BarShown(uncovered));
  EXPECT_EQ(RunTool({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(display_test::wait_exit(viewer), 0);
}

TEST_F(ViewerOnDisplay, EachProgramOpensItsOwnMapAndTheCommandLineNamesOne) {
  const Shot b003 = PictureOf({Program("viewer")});
  const Shot demo = PictureOf({Program("viewer-demo")});
  const Shot named = PictureOf({Program("viewer"), "demo000"});
  ASSERT_TRUE(Textured(b003) && Textured(demo) && Textured(named));
  EXPECT_GT(Differing(b003, demo), Sampled / 4) << "viewer-demo shows another map";
  EXPECT_LT(Differing(demo, named), Sampled / 100) << "\"viewer demo000\" shows demo000.map";
}

}  // namespace
