// The editor's modal loops left alone: the pop-up list, the wait for a release, Height Setup,
// Grid Setup with its open chooser and its warning, BLOCK Height Setup. Each rests until input
// comes, keeps its pace while the user acts, and shows at every moment the frame that a loop
// running pass after pass, as they did before they rested, would show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/canvas/area_tools.h"
#include "editor/widgets/loop_rest.h"
#include "editor/widgets/widgets.h"
#include "settings_dialog_fixture.h"

namespace {

using headless::AFTER_FRAMES;
using headless::AT_TIME;
using headless::NOW;

constexpr int EscKey = 27, EnterKey = 13;
// Passes a second of a loop without a frame limit in the runs that never rest.
constexpr double kNeverRestPace = 100;
constexpr int LayersArrowX = 388, LayersArrowY = 458;
constexpr int HeightDownX = 430, HeightDownY = 426, GridDoneX = 340, GridDoneY = 515;

// One loop as a test drives it: opened from a fresh start, its input scripted first.
struct LoopCase {
  const char* name;
  std::function<void()> script;
  std::function<void()> run;
  std::function<bool()> reached = [] { return true; };  // the session did what it says
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

void ThreeItemList() {
  Array1<std::string> items;
  array_redim(items, 1, 3);
  items(1) = "first";
  items(2) = "second item";
  items(3) = "third";
  PopupMenu(items, 300, 300);
}

void WaitForRelease() {
  TakeMouseEvents();
  WaitMouseRelease();
}

// Grid Setup's height made smaller over a painted cell, so that Done asks first.
void ShrinkOverPaintedCell() {
  WallGrid(3, 29) = -4;
  headless::mouse(AFTER_FRAMES, 1, HeightDownX, HeightDownY, 1);
  headless::mouse(AFTER_FRAMES, 6, HeightDownX, HeightDownY, 0);
  headless::mouse(AFTER_FRAMES, 8, GridDoneX, GridDoneY, 1);
}

void BlockHeights() { BlockHeightSetupDialog(1, 1, 2, 2); }

class LoopsAtRestTest : public SettingsDialogTest {
 protected:
  void TearDown() override {
    frames_never_rest(0);
    SettingsDialogTest::TearDown();
  }
};

// ---------------------------------------------------------------- resting

// Nothing happens for 30 s after the loop opened. A loop that does not rest never lets the
// virtual clock reach the input that ends it, and the watchdog stops it.
std::vector<LoopCase> LeftAlone() {
  return {
      {"PopupMenu", [] { headless::key(AT_TIME, 30, EscKey); }, ThreeItemList},
      {"WaitMouseRelease",
       [] {
         headless::mouse(NOW, 0, 300, 300, 1);
         headless::mouse(AT_TIME, 30, 300, 300, 0);
       },
       WaitForRelease},
      {"HeightSetup", [] { headless::key(AT_TIME, 30, EscKey); }, HeightSetupDialog},
      {"GridSetup", [] { headless::key(AT_TIME, 30, EscKey); }, GridSetupDialog},
      {"GridSetupLayersList",
       [] {
         // Opened by a click whose release comes during the list's opening pause.
         headless::mouse(AFTER_FRAMES, 1, LayersArrowX, LayersArrowY, 1);
         headless::mouse(AT_TIME, 0.1, 100, 100, 0);
         headless::key(AT_TIME, 30, EnterKey);
         headless::key(AT_TIME, 31, EscKey);
       },
       GridSetupDialog},
      {"GridSetupWarning",
       [] {
         ShrinkOverPaintedCell();
         headless::mouse(AFTER_FRAMES, 9, GridDoneX, GridDoneY, 0);
         headless::key(AT_TIME, 30, EscKey);
       },
       GridSetupDialog},
      {"BlockHeightSetup",
       [] {
         headless::mouse(AT_TIME, 30, 440, 515, 1);  // "Back"
         headless::mouse(AT_TIME, 30.5, 440, 515, 0);
       },
       BlockHeights},
  };
}

class LeftAloneTest : public LoopsAtRestTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(LeftAloneTest, RestsUntilInputComes) {
  headless::watchdog(3000);
  GetParam().script();
  try {
    GetParam().run();
  } catch (const std::runtime_error& e) {
    FAIL() << e.what();
  }
  EXPECT_GE(headless::clock(), 30.0);
  // About a pass a second, with a few more where input came.
  EXPECT_LE(headless::frames().size(), 45u);
  EXPECT_EQ(mouse_button(1), 0);  // each returns with the button up
}

INSTANTIATE_TEST_SUITE_P(Loops, LeftAloneTest, testing::ValuesIn(LeftAlone()),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                           return std::string(info.param.name);
                         });

// A key held down is the user acting: the loop goes on pass after pass, as it did before.
TEST_F(LoopsAtRestTest, AHeldKeyKeepsTheLoopsPace) {
  headless::key_hold(NOW, 0, 0, 42, true);  // Shift
  headless::key(AFTER_FRAMES, 60, EscKey);
  HeightSetupDialog();
  EXPECT_GE(headless::frames().size(), 60u);
  EXPECT_LT(headless::clock(), 0.5);
}

// ---------------------------------------------------------------- what the screen shows

uint64_t PixelsHash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037ull;
  for (uint32_t p : pixels) h = (h ^ p) * 1099511628211ull;
  return h;
}

struct Shown {
  std::vector<uint64_t> hashes;
  std::vector<double> times;
  Color foreground = 0, background = 0;
  Handle font = 0;
  int printMode = 0;
};

// Sessions of scripted input with quiet stretches between the events; every event counted
// in frames, so that a loop that rests and one that does not see the same passes.
std::vector<LoopCase> Sessions() {
  return {
      {"PopupMenu",
       [] {
         headless::mouse(AFTER_FRAMES, 3, 330, 335);  // over the second item
         headless::mouse(AFTER_FRAMES, 8, 100, 100);
         headless::mouse(AFTER_FRAMES, 12, 100, 100, 0, 1);  // the wheel
         headless::key(AFTER_FRAMES, 16, 0, SCAN_DOWN);
         headless::key(AFTER_FRAMES, 20, 0, SCAN_UP);
         headless::key(AFTER_FRAMES, 20, 0, SCAN_UP);
         headless::key(AFTER_FRAMES, 25, EnterKey);
       },
       ThreeItemList},
      {"HeightSetup",
       [] {
         headless::mouse(AFTER_FRAMES, 2, 455, 438, 1);  // the angle up, held three passes
         headless::mouse(AFTER_FRAMES, 5, 455, 438, 0);
         headless::mouse(AFTER_FRAMES, 9, 500, 472);  // over "Reset all to default"
         // " Insert/Copy setup": its release is taken by the wait before the list opens.
         headless::mouse(AFTER_FRAMES, 13, 620, 228, 1);
         headless::mouse(AFTER_FRAMES, 13, 620, 228, 0);
         headless::key(AFTER_FRAMES, 19, 0, SCAN_DOWN);  // in the list
         headless::key(AFTER_FRAMES, 23, EnterKey);
         headless::mouse(AFTER_FRAMES, 28, 455, 243, 1);  // a span step down
         headless::mouse(AFTER_FRAMES, 29, 455, 243, 0);
         headless::key(AFTER_FRAMES, 34, EscKey);
       },
       HeightSetupDialog, [] { return CopyInsertMode == 1 && WallTextureSpan == 0; }},
      {"GridSetup",
       [] {
         headless::mouse(AFTER_FRAMES, 2, 667, 247, 1);  // red plus
         headless::mouse(AFTER_FRAMES, 4, 667, 247, 0);
         headless::mouse(AFTER_FRAMES, 8, 387, 337, 1);  // show grid
         headless::mouse(AFTER_FRAMES, 9, 387, 337, 0);
         // The list opened by a quick click, then the pointer taken off it.
         headless::mouse(AFTER_FRAMES, 13, LayersArrowX, LayersArrowY, 1);
         headless::mouse(AFTER_FRAMES, 13, LayersArrowX, LayersArrowY, 0);
         headless::mouse(AFTER_FRAMES, 15, 100, 100);
         headless::key(AFTER_FRAMES, 18, 0, SCAN_DOWN);
         headless::key(AFTER_FRAMES, 22, 0, SCAN_DOWN);
         headless::key(AFTER_FRAMES, 26, EnterKey);
         headless::mouse(AFTER_FRAMES, 30, 749, 369);  // over the delay's arrow
         headless::key(AFTER_FRAMES, 34, EscKey);
       },
       GridSetupDialog, [] { return LayersMode == 2; }},
      {"GridSetupWarning",
       [] {
         ShrinkOverPaintedCell();
         headless::mouse(AFTER_FRAMES, 9, GridDoneX, GridDoneY, 0);
         headless::mouse(AFTER_FRAMES, 13, 465, 388);  // over Yes
         headless::key(AFTER_FRAMES, 18, EscKey);
       },
       GridSetupDialog,
       [] {
         return headless::tones().size() == 1 &&
                headless::frame_pixel(headless::frames().back(), 355, 400) == 0xFFFF0000u;
       }},
      {"BlockHeightSetup",
       [] {
         headless::mouse(AFTER_FRAMES, 2, 455, 258, 1);  // wall from, up
         headless::mouse(AFTER_FRAMES, 4, 455, 258, 0);
         headless::mouse(AFTER_FRAMES, 8, 260, 515);  // over Done
         headless::key(AFTER_FRAMES, 10, 'a');
         headless::mouse(AFTER_FRAMES, 14, 440, 515, 1);  // Back, a quick click
         headless::mouse(AFTER_FRAMES, 14, 440, 515, 0);
       },
       BlockHeights},
  };
}

class SessionTest : public LoopsAtRestTest, public testing::WithParamInterface<LoopCase> {
 protected:
  Shown Run(bool never_rest) {
    Restart();
    headless::frames_kept(1000);
    frames_never_rest(never_rest ? kNeverRestPace : 0);
    LoadSettings();  // what the other run's Esc kept for the session
    page_copy(display_get(), FramePage);
    GetParam().script();
    GetParam().run();
    Shown s;
    for (const headless::Frame& f : headless::frames()) {
      s.hashes.push_back(PixelsHash(f.pixels));
      s.times.push_back(f.time);
    }
    s.foreground = color_foreground_get();
    s.background = color_background_get();
    s.font = font_get();
    s.printMode = print_mode_get();
    EXPECT_TRUE(GetParam().reached());
    return s;
  }
};

// The loop shows the frames of passes run one after another, and leaves the same drawing
// state; a rest (time the loop spent that the one without rest did not) only ever
// follows a pass whose frame the next pass shows again.
TEST_P(SessionTest, EveryMomentShowsTheFrameOfALoopThatNeverRests) {
  const Shown full = Run(true);
  const Shown rested = Run(false);
  ASSERT_EQ(rested.hashes.size(), full.hashes.size());
  for (size_t i = 0; i < full.hashes.size(); ++i) EXPECT_EQ(rested.hashes[i], full.hashes[i]) << i;
  int rests = 0;
  for (size_t i = 1; i < rested.times.size(); ++i) {
    const double extra =
        (rested.times[i] - rested.times[i - 1]) - (full.times[i] - full.times[i - 1]);
    if (extra < 0.5) continue;
    ++rests;
    EXPECT_EQ(rested.hashes[i], rested.hashes[i - 1]) << "rested after frame " << i - 1;
  }
  EXPECT_GE(rests, 3);
  EXPECT_EQ(rested.foreground, full.foreground);
  EXPECT_EQ(rested.background, full.background);
  EXPECT_EQ(rested.font, full.font);
  EXPECT_EQ(rested.printMode, full.printMode);
}

INSTANTIATE_TEST_SUITE_P(Loops, SessionTest, testing::ValuesIn(Sessions()),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
