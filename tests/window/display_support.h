// A private X display (Xvfb) for every test that needs one (window, viewer and editor
// programs), the programs the tests start on it, and what the tests look at: screenshots,
// typed keys and clicks (xdotool), close requests. Each test program has its own server,
// so tests running side by side never see each other's windows.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace display_test {

// How long a test waits for the state it looks for before it gives up. Long: a busy machine
// can hold up the programs, the server and the tools for many seconds at any step, and a
// test that finds its state never waits this long.
constexpr double PATIENCE = 120;

// Starts Xvfb on a display number the server picks itself and waits until it answers;
// its name (":n"), or "" when it cannot. Started once: later calls give the same name.
std::string xvfb_start(int width = 1024, int height = 768);
// Ends the server and removes the screenshots and error outputs kept so far.
void xvfb_stop();
const std::string& display_name();

// A small program of the window tests (tests/window/programs) by name.
std::string program_path(const std::string& name);

// A test suite with a private display of its own: the server starts before the suite's first
// test and ends after its last; every test is skipped when no server could be started.
class DisplaySuite : public testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_start(); }
  static void TearDownTestSuite() { xvfb_stop(); }
  void SetUp() override {
    if (display_name().empty()) GTEST_SKIP() << "no Xvfb display could be started";
  }
};

// A private copy of some entries (programs, files, folders) of the runnable folder `run_dir`
// in a new folder under /tmp, for programs that write beside themselves: what one test's
// programs write is never seen by another test, and nothing lands in the build. "" when it
// cannot be made whole. Removed again by folder_remove.
std::string folder_copy(const std::string& run_dir, const std::vector<std::string>& entries);
void folder_remove(const std::string& folder);

struct Child {
  pid_t pid = -1;
  int out = -1;          // the child's standard output
  std::string pending;   // read but not yet returned as lines
  std::string err_file;  // the child's standard error goes here
};

// Starts a program (a path, or a name looked up in PATH) with DISPLAY set (unless `with_display` is false) and the given
// extra environment entries ("NAME=value").
Child spawn(const std::vector<std::string>& args, bool with_display = true,
            const std::vector<std::string>& env = {});
// The next line of the child's output; false at its end or after `seconds`.
bool read_line(Child& c, std::string& line, double seconds = PATIENCE);
// Every line until the output ends (or `seconds` pass).
std::vector<std::string> read_rest(Child& c, double seconds = PATIENCE);
// The exit code; -1 when the child had to be killed after `seconds`.
int wait_exit(Child& c, double seconds = PATIENCE);
std::string stderr_text(const Child& c);
void kill_child(Child& c);

// Runs a tool to its end on the test display; its exit code.
int run_tool(const std::vector<std::string>& args, std::string* output = nullptr);

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const;  // 0xRRGGBB
};
Shot screenshot();
// Whether two colours are within `tolerance` in every channel.
bool near(uint32_t a, uint32_t b, int tolerance = 8);
// Takes screenshots until `pred` holds or `seconds` pass; the last one.
template <class Pred>
Shot screenshot_until(Pred pred, double seconds = PATIENCE);

// The program window with that title (0 when none), and a close-box request to it.
unsigned long window_find(const std::string& title, double seconds = PATIENCE);
bool window_close_request(unsigned long window);
// The test display starts without auto-repeat; this turns it on, repeating a held key
// after `delay_ms` every `interval_ms`, as a desktop does. False when it could not.
bool auto_repeat_on(int delay_ms, int interval_ms);
// Watches the presses of one key (an xdotool key name) that reach a window, as the server
// sends them to every client that asks: a held key's repeats among them, which a program
// may read as nothing typed.
struct KeyWatch {
  void* display = nullptr;  // a connection of the test's own
  unsigned keycode = 0;
};
KeyWatch key_watch_start(unsigned long window, const std::string& key);
// Waits for `count` more presses of the key made while the modifier key `modifier` (an
// xdotool key name, "" for none) was held; false when they do not come in time.
bool key_presses_wait(KeyWatch& watch, int count, const std::string& modifier = "",
                      double seconds = PATIENCE);
void key_watch_end(KeyWatch& watch);
// Maps a window of our own over the whole screen and takes it away again: what lay
// under it is exposed and must be drawn again by its program.
void cover_and_uncover();
// Gives the keyboard to a small window of our own, as when the user switches to another
// program, and takes that window away again (the keyboard then follows the pointer).
void focus_take();
void focus_return();
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;  // the window's content, in root pixels
};
Geometry window_geometry(unsigned long window);

double now();
void pause(double seconds);

// How often the threads of process `pid` have stopped running so far: slept (voluntary) or been
// put aside (involuntary), from /proc.
long context_switches(pid_t pid);
// The fewest wake-ups a second of process `pid`, counted over windows of `window` seconds one
// after another until one comes to at most `most_per_second` or the patience runs out: what
// settles first (a pointer's move, a first frame) is not counted. A busy machine runs a
// sleeping program no more often, so the count can only come out lower there.
double fewest_wakeups(pid_t pid, double most_per_second, double window = 2.0);
// The least share of one core (1 for a whole core) that the threads of process `pid` used,
// over windows counted the same way until one comes to at most `most`. A program that spins
// without ever sleeping wakes seldom: only this tells it from one at rest.
double least_cpu_share(pid_t pid, double most, double window = 2.0);

template <class Pred>
Shot screenshot_until(Pred pred, double seconds) {
  double end = now() + seconds;
  Shot s = screenshot();
  while (!pred(s) && now() < end) {
    pause(0.1);
    s = screenshot();
  }
  return s;
}

}  // namespace display_test
