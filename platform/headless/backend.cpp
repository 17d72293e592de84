// The backend for tests: no window, a virtual clock, input from a script, boxes
// answered from a list, every presented frame kept for inspection.
#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace headless {
namespace {

// EV_KEY_TAP stands for a press and its release, both released by the same pump.
enum EventKind { EV_MOUSE, EV_KEY_PRESS, EV_KEY_RELEASE, EV_KEY_TAP, EV_CLOSE };

// A scripted event waiting in `script` until `due` finds its moment; `target` is made absolute by
// `schedule` so later counts are compared directly.
struct Scripted {
  When when;
  double target;  // absolute: frame count, poll count or virtual time
  EventKind kind;
  int a = 0, b = 0, c = 0, d = 0;  // mouse x, y, buttons, wheel; key ascii, scan, physical key
  bool from_program = false;       // made by a pointer move, not by the test
};

// Seconds after midnight that the virtual clock's zero reads as, unless a reset gives another.
constexpr double DEFAULT_TIME_OF_DAY = 36000.0;
// Counted in `work` units: a pump or a sleep costs 1 and a present costs PRESENT_WEIGHT, so the
// default allows 10000 presents with no scripted event released.
constexpr long DEFAULT_WATCHDOG = 100000;
constexpr long PRESENT_WEIGHT = 10;
// How many of the newest frames keep their pixels; older entries stay in the log without them.
constexpr size_t DEFAULT_FRAMES_KEPT = 200;

std::deque<Scripted> script;
std::vector<Frame> frame_log;
size_t pixels_kept = DEFAULT_FRAMES_KEPT;
bool digest_on = false;
// The count of presents, which AFTER_FRAMES targets are measured against.
long presented = 0;
uint64_t presented_version = 0;  // the page's version in the last frame presented
bool auto_on = true;  // a program starts in automatic display, as a real window does
// Answers for `error_box`, taken from the front; once it is empty every box is answered true.
std::deque<bool> answers;
std::vector<Box> box_log;
std::vector<Tone> tone_log;
Pointer pointer_state;
double virtual_clock = 0;
double start_time_of_day = DEFAULT_TIME_OF_DAY;
int desktop_w = 1024, desktop_h = 768;
constexpr int DEFAULT_TEXTURE_SIDE = 16384;  // what the usual desktop OpenGL takes
int texture_side = DEFAULT_TEXTURE_SIDE;
int physical_buttons = 0;  // buttons held in the last mouse event the script released

long watchdog_limit = DEFAULT_WATCHDOG;
long idle = 0;  // work done by the program since the last scripted event was released

const char* when_name(When w) {
  switch (w) {
    case NOW: return "NOW";
    case AFTER_FRAMES: return "AFTER_FRAMES";
    case AFTER_POLLS: return "AFTER_POLLS";
    case AT_TIME: return "AT_TIME";
  }
  return "?";
}

const char* kind_name(EventKind k) {
  switch (k) {
    case EV_MOUSE: return "mouse";
    case EV_KEY_PRESS: return "key press";
    case EV_KEY_RELEASE: return "key release";
    case EV_KEY_TAP: return "key";
    case EV_CLOSE: return "close request";
  }
  return "?";
}

// Names at most three events the test scripted, skipping the pointer moves the program made, for
// the watchdog's message.
std::string describe_waiting() {
  std::string text;
  int shown = 0;
  for (const Scripted& s : script) {
    if (s.from_program) continue;
    if (shown == 3) {
      text += ", ...";
      break;
    }
    text += shown ? ", " : "";
    text += std::string(kind_name(s.kind)) + " " + when_name(s.when) + " " +
            std::to_string(s.target);
    ++shown;
  }
  return shown ? "still waiting: " + text : "no scripted event left";
}

void work(long amount) {
  idle += amount;
  if (idle <= watchdog_limit) return;
  // Cleared before throwing, so a test that catches the error starts counting again from zero.
  idle = 0;
  throw std::runtime_error(
      "headless watchdog: the program polled, presented or slept " +
      std::to_string(watchdog_limit) + " times without a scripted event being released (" +
      describe_waiting() + "; frames " + std::to_string(presented) + ", polls " +
      std::to_string(input_poll_count()) + ", clock " + std::to_string(virtual_clock) + " s)");
}

// Targets are absolute, so a NOW event is due at the first pump after it is queued.
bool due(const Scripted& s) {
  switch (s.when) {
    case NOW: return true;
    case AFTER_FRAMES: return presented >= s.target;
    case AFTER_POLLS: return input_poll_count() >= s.target;
    case AT_TIME: return virtual_clock >= s.target;
  }
  return true;
}

void release(const Scripted& s) {
  switch (s.kind) {
    case EV_MOUSE:
      // The buttons are remembered only from test events, so a pointer move made by the program
      // carries the buttons the test last held rather than changing them.
      if (!s.from_program) physical_buttons = s.c;
      input_mouse_event(s.a, s.b, s.c, s.d);
      break;
    case EV_KEY_PRESS: input_key_press(s.a, s.b, s.c); break;
    case EV_KEY_RELEASE: input_key_release(s.c); break;
    case EV_KEY_TAP:
      input_key_press(s.a, s.b, s.c);
      input_key_release(s.c);
      break;
    case EV_CLOSE: input_close_request(); break;
  }
  // Only test events reset the watchdog: a program that moves the pointer every pass still trips
  // it if nothing scripted ever arrives.
  if (!s.from_program) idle = 0;
}

// Releases, in the order they were scripted, every event whose moment has come.
void pump() {
  // The unit is counted before any release, so a pump that releases a test event still leaves
  // `idle` at 0.
  work(1);
  for (auto it = script.begin(); it != script.end();) {
    if (due(*it)) {
      Scripted s = *it;
      // The event is taken out of the script before it is released, and the iterator comes from
      // `erase`, so the walk goes on from the next event in scripted order.
      it = script.erase(it);
      release(s);
    } else {
      ++it;
    }
  }
}

// Turns the relative `n` into an absolute target: with 5 frames presented, AFTER_FRAMES 3 gives 8,
// due at the first pump after the eighth present.
void schedule(When when, double n, Scripted s) {
  s.when = when;
  switch (when) {
    case NOW: s.target = 0; break;
    case AFTER_FRAMES: s.target = static_cast<double>(presented) + n; break;
    case AFTER_POLLS: s.target = static_cast<double>(input_poll_count()) + n; break;
    case AT_TIME: s.target = virtual_clock + n; break;
  }
  script.push_back(s);
}

void present(const FrameView& view) {
  work(PRESENT_WEIGHT);
  Frame f;
  // A view without pixels is logged as a 0×0 frame.
  f.width = view.pixels ? view.width : 0;
  f.height = view.pixels ? view.height : 0;
  if (view.pixels && pixels_kept > 0)
    f.pixels.assign(view.pixels, view.pixels + static_cast<size_t>(view.width) * view.height);
  if (view.triangles) f.triangles = *view.triangles;
  f.time = virtual_clock;
  // The drawn rectangle is trusted only when the page says it was drawn since the version this
  // backend last presented; otherwise the whole frame counts, e.g. {0, 0, 319, 199} for 320×200.
  const bool since_last = view.drawn_since != 0 && view.drawn_since == presented_version;
  f.drawn = since_last ? view.drawn : PageRect{0, 0, f.width - 1, f.height - 1};
  presented_version = view.version;
  if (digest_on && view.pixels) {
    // A 64-bit xor-and-multiply hash over every pixel, letting tests compare frames whose pixels
    // are no longer kept.
    uint64_t h = 14695981039346656037ull;
    const size_t n = static_cast<size_t>(view.width) * view.height;
    for (size_t i = 0; i < n; ++i) h = (h ^ view.pixels[i]) * 1099511628211ull;
    f.digest = h;
  }
  frame_log.push_back(std::move(f));
  // Only the frame that has just fallen out of the kept range is emptied: with 200 kept, the 201st
  // present empties entry 0. The swap releases the storage itself, which `clear` would keep.
  if (frame_log.size() > pixels_kept) {
    std::vector<uint32_t>& old = frame_log[frame_log.size() - 1 - pixels_kept].pixels;
    std::vector<uint32_t>().swap(old);
  }
  ++presented;
  // The first present ends automatic display, as a program that presents frames itself turns it
  // off.
  auto_on = false;
}

bool error_box(const std::string& title, const std::string& text) {
  bool answer = true;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  box_log.push_back({title, text, answer});
  return answer;
}

// Logged with the answer true, since nothing is asked.
void critical_box(const std::string& text) { box_log.push_back({"Critical Error", text, true}); }

// Moves the virtual clock without releasing any event; the caller's pump picks up whatever became
// due.
void sleep_for(double seconds) {
  work(1);
  if (seconds > 0) virtual_clock += seconds;
}

// The virtual clock moves on to the next timed scripted event, or by `seconds`: nothing else
// can bring input while the program sleeps. An event due already ends the rest at once.
void rest(double seconds) {
  // A negative rest counts as none. For example, at clock 2 with a rest of 1 and an AT_TIME event
  // at 2.5, the clock stops at 2.5 and that event is released by the pump.
  double end = virtual_clock + std::max(seconds, 0.0);
  for (const Scripted& s : script) {
    if (due(s)) end = virtual_clock;
    else if (s.when == AT_TIME) end = std::min(end, s.target);
  }
  virtual_clock = std::max(virtual_clock, end);
  pump();
}

double time_of_day() {
  // `fmod` keeps the sign of a negative start, hence the added day.
  double t = std::fmod(start_time_of_day + virtual_clock, 86400.0);
  return t < 0 ? t + 86400.0 : t;
}

// A real window carries a pointer move out later, as a mouse event of its own.
void pointer_move(int x, int y) {
  pointer_state.moves.push_back({x, y});
  // Queued as due NOW and marked as the program's, so the next pump turns it into a mouse event
  // that does not reset the watchdog.
  Scripted s{NOW, 0, EV_MOUSE, x, y, physical_buttons, 0, true};
  script.push_back(s);
}

}  // namespace

// ---------------------------------------------------------------- test control

namespace {

// Resets the platform's own state first, then every backend setting to its default, so each test
// starts with no script, no logs and a clock at zero.
void reset_state(double time_of_day, bool keep_screen) {
  files_reset();
  if (keep_screen)
    images_reset_keeping_screen();
  else
    images_reset();
  fonts_reset();
  input_reset();
  frames_reset();
  triangle3d_queue().clear();
  error_log_clear();
  script.clear();
  frame_log.clear();
  pixels_kept = DEFAULT_FRAMES_KEPT;
  digest_on = false;
  presented = 0;
  presented_version = 0;
  auto_on = true;
  answers.clear();
  box_log.clear();
  tone_log.clear();
  pointer_state = Pointer{};
  virtual_clock = 0;
  start_time_of_day = time_of_day;
  desktop_w = 1024;
  desktop_h = 768;
  texture_side = DEFAULT_TEXTURE_SIDE;
  physical_buttons = 0;
  watchdog_limit = DEFAULT_WATCHDOG;
  idle = 0;
}

}  // namespace

void reset(double time_of_day) { reset_state(time_of_day, false); }

void reset_keeping_screen(double time_of_day) { reset_state(time_of_day, true); }

void mouse(When when, double n, int x, int y, int buttons, int wheel) {
  schedule(when, n, Scripted{when, 0, EV_MOUSE, x, y, buttons, wheel});
}

// A key named only by what it types is the key typing it: a key_hit code names one key.
int physical_key(int ascii, int scan, int key) {
  if (key != 0) return key;
  // A key with a typed byte is named by that byte (97 for 'a'); with none, by 256 times its scan
  // code, e.g. scan 72 gives 18432.
  return (ascii & 255) != 0 ? ascii & 255 : 256 * (scan & 255);
}

void key(When when, double n, int ascii, int scan) {
  schedule(when, n, Scripted{when, 0, EV_KEY_TAP, ascii, scan, physical_key(ascii, scan, 0)});
}

void key_hold(When when, double n, int ascii, int scan, bool down, int key) {
  schedule(when, n, Scripted{when, 0, down ? EV_KEY_PRESS : EV_KEY_RELEASE, ascii, scan,
                             physical_key(ascii, scan, key)});
}

void close_request(When when, double n) { schedule(when, n, Scripted{when, 0, EV_CLOSE}); }

void type(When when, double n, const std::string& text) {
  // Each byte becomes its own tap at the same moment, so they are released in order by one pump;
  // bytes are read unsigned so those above 127 stay positive.
  for (char c : text) key(when, n, static_cast<unsigned char>(c), 0);
}

void box_answers(const std::vector<bool>& list) { answers.assign(list.begin(), list.end()); }
const std::vector<Box>& boxes() { return box_log; }

const std::vector<Frame>& frames() { return frame_log; }

uint32_t frame_pixel(const Frame& f, int x, int y) {
  // Outside the frame, or in a frame whose pixels were dropped, the pixel reads 0.
  if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0;
  size_t i = static_cast<size_t>(y) * f.width + x;
  return i < f.pixels.size() ? f.pixels[i] : 0;
}

void frames_kept(size_t count) { pixels_kept = count; }
void frames_digest(bool on) { digest_on = on; }
bool display_auto_on() { return auto_on; }

double clock() { return virtual_clock; }
// Unlike a rest, this moves the clock without releasing events; they come out at the program's
// next pump.
void advance(double seconds) {
  if (seconds > 0) virtual_clock += seconds;
}

const std::vector<Tone>& tones() { return tone_log; }
const Pointer& pointer() { return pointer_state; }
void desktop_size(int width, int height) {
  desktop_w = width;
  desktop_h = height;
}
void texture_side_max(int side) { texture_side = side; }

void watchdog(long limit) {
  watchdog_limit = limit;
  // A new limit also starts the count afresh.
  idle = 0;
}

}  // namespace headless

void backend_headless_install() {
  using namespace headless;
  Backend b{};
  b.screen_opened = [](int, int) {};
  b.present = present;
  // A program that asks for automatic display again only sets the flag; no frame is logged.
  b.auto_display = [](bool on, const FrameView&) { auto_on = on; };
  b.pump = pump;
  b.error_box = error_box;
  b.critical_box = critical_box;
  b.clock = [] { return virtual_clock; };
  b.sleep = sleep_for;
  b.rest = rest;
  b.time_of_day = time_of_day;
  b.pointer_shape = [](const std::string& shape) {
    pointer_state.shape = shape;
    pointer_state.hidden = false;
    ++pointer_state.shape_requests;
  };
  b.pointer_hide = [] {
    pointer_state.hidden = true;
    ++pointer_state.shape_requests;
  };
  b.pointer_move = pointer_move;
  b.fullscreen = [] { pointer_state.fullscreen = true; };
  b.desktop_width = [] { return desktop_w; };
  b.desktop_height = [] { return desktop_h; };
  b.texture_side_max = [] { return texture_side; };
  b.tone = [](double frequency, double seconds) {
    tone_log.push_back({frequency, seconds});
    // A tone takes its length of virtual time, as it would hold a real program.
    if (seconds > 0) virtual_clock += seconds;
  };
  b.close_window = [] {};
  backend_install(b);
}
