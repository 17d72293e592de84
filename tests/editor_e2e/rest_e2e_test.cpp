// The editor left alone on the display, the pointer resting over the empty canvas: it sleeps
// until something happens instead of waking every few milliseconds to look.
#include <gtest/gtest.h>

#include "editor_e2e/editor_on_display.h"

namespace editor_e2e {
namespace {

class EditorAtRest : public EditorOnDisplay {};

}  // namespace

// Counted over windows of two seconds until one is quiet: the passes that follow the pointer's
// move come first, and a loop polling every 10 ms (100 a second) never gets there.
TEST_F(EditorAtRest, WakesAtMostTwentyFiveTimesASecond) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  Tool({"xdotool", "mousemove", "300", "300"});
  constexpr double MostPerSecond = 25;
  EXPECT_LE(display_test::fewest_wakeups(editor_.pid, MostPerSecond), MostPerSecond)
      << "wake-ups a second";
}

// The same for screens the editor opens over the map: each dialog's own loop sleeps too, and a
// loop that spins without sleeping (which wakes seldom) is told apart by its share of a core.
// The pointer rests inside the box, away from anything that lights up under it.
TEST_F(EditorAtRest, EachDialogLeftAloneSleeps) {
  struct State {
    const char* name;
    Button button;
    bool (*shown)(const Shot&);
  };
  const State states[] = {{"Grid Setup", SetGrid, GridSetupShown},
                          {"Save MAP as:", SaveMap, NameEntryShown},
                          {"the file picker", AddTexture, PickerShown},
                          {"Save work and exit?", Quit, QuitQuestionShown}};
  constexpr double MostPerSecond = 25, MostShare = 0.1;
  for (const State& st : states) {
    SCOPED_TRACE(st.name);
    ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
    ClickButton(st.button.x, st.button.y);
    ASSERT_TRUE(WaitFor(st.shown)) << "the screen opens";
    MouseTo(520, 560);
    EXPECT_LE(display_test::fewest_wakeups(editor_.pid, MostPerSecond), MostPerSecond)
        << "wake-ups a second";
    EXPECT_LE(display_test::least_cpu_share(editor_.pid, MostShare), MostShare) << "of a core";
    display_test::kill_child(editor_);
  }
}

}  // namespace editor_e2e
