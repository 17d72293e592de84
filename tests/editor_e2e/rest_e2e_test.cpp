// The editor left alone on the display, the pointer resting over the empty canvas: it sleeps
// until something happens instead of waking every few milliseconds to look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor_e2e/editor_on_display.h"

namespace editor_e2e {
namespace {

// How often the threads of a process have stopped running: slept (voluntary) or been put
// aside (involuntary). A busy machine runs a sleeping program no more often, so the count
// can only come out lower there.
long ContextSwitches(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:"))
        total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

class EditorAtRest : public EditorOnDisplay {};

}  // namespace

// Counted over windows of two seconds until one is quiet: the passes that follow the pointer's
// move come first, and a loop polling every 10 ms (100 a second) never gets there.
TEST_F(EditorAtRest, WakesAtMostTwentyFiveTimesASecond) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  Tool({"xdotool", "mousemove", "300", "300"});
  constexpr double Window = 2.0;
  constexpr long MostPerSecond = 25;
  long fewest = -1;
  const double end = display_test::now() + display_test::PATIENCE;
  while (display_test::now() < end) {
    const long before = ContextSwitches(editor_.pid);
    display_test::pause(Window);
    const long woken = ContextSwitches(editor_.pid) - before;
    if (fewest < 0 || woken < fewest) fewest = woken;
    if (fewest <= static_cast<long>(MostPerSecond * Window)) break;
  }
  EXPECT_LE(fewest, static_cast<long>(MostPerSecond * Window)) << "wake-ups in " << Window << " s";
}

}  // namespace editor_e2e
