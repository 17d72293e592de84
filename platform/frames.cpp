// Presenting frames, waiting, the clock and the window-side requests.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/image_store.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace {

constexpr double TICKS_PER_SECOND = 18.2;
constexpr double SECONDS_PER_DAY = 86400.0;
// Waiting is done in slices, with the window served between them, so input and
// close requests go on arriving while the program waits.
constexpr double WAIT_STEP = 0.01;
constexpr double LIMIT_LATE = 0.032;

// One limit point for the whole program: every loop that calls frame_limit shares it.
// The loops that use it never run nested, and the first call of a new loop finds the
// point far enough behind to be reset by the late rule.
bool limit_started = false;
double limit_point = 0;

// The resting loop (frame_rest): when its passes want the next one, on the backend's clock,
// and the input count before its last wait, by which a wait and pass that brought no input
// are known. The longest rest bounds what a wait for input costs a loop that forgot a deadline,
// and lets the headless clock move on where no scripted event is timed.
constexpr double REST_LONGEST = 1.0;
double wake_at = std::numeric_limits<double>::infinity();
long events_before_wait = -1;

// What a pass draws with besides its input: the display page's drawing state as the pass
// before left it. A pass that leaves another state than it found is not like the one before
// it (text drawn before the pass sets its own colours comes out otherwise; text printed at the
// text position lands a line lower each pass until the page scrolls), so the next one runs
// without a rest.
struct DrawingState {
  bool known = false;
  Handle font = 0;
  Color foreground = 0, background = 0;
  int print_mode = 0;
  int text_x = 0, text_y = 0;
  bool operator==(const DrawingState&) const = default;
};
DrawingState state_before_pass;

// Tests: passes a second of a loop without a frame limit while resting is off; 0: resting on.
double never_rest_pace = 0;

DrawingState drawing_state_now() {
  DrawingState state;
  const Image* page = image_read(display_get());
  if (!page) return state;
  state.known = true;
  state.font = page->font;
  state.foreground = page->foreground;
  state.background = page->background;
  state.print_mode = page->print_mode;
  state.text_x = page->cursor_x;
  state.text_y = page->cursor_y;
  return state;
}

bool layered = false;

// The pointer as last asked of the backend. The backend keeps what it was asked until the next
// request (and puts it back itself after anything of its own that changed it), so a request that
// asks for the same again is not passed on: a loop that states the shape every pass would
// otherwise cost the display server a request each pass.
struct PointerSent {
  bool known = false;  // nothing asked since the start or the last reset
  bool hidden = false;
  std::string shape;
};
PointerSent pointer_sent;

std::vector<uint32_t> converted;  // a 256-colour display page as ARGB

FrameView current_frame() {
  FrameView view{nullptr, 0, 0, &triangle3d_queue(), layered};
  const Image* page = image_read(display_get());
  if (!page || page->width <= 0 || page->height <= 0) return view;
  view.width = page->width;
  view.height = page->height;
  view.version = page->version;
  view.drawn = page->drawn_since_presented;
  view.drawn_since = page->presented_as;
  if (page->mode == IMAGE_256) {
    converted.resize(page->pixels.size());
    for (int y = 0; y < page->height; ++y)
      for (int x = 0; x < page->width; ++x)
        converted[static_cast<size_t>(y) * page->width + x] = image_color_at(*page, x, y);
    view.pixels = converted.data();
  } else {
    view.pixels = page->pixels.data();
  }
  return view;
}

// Serves the window until the clock reaches `end`; with `for_key`, also until a key
// is pressed (each look counts as a request for input).
void wait_until(double end, bool for_key) {
  long presses = input_key_press_count();
  for (;;) {
    if (for_key) {
      input_poll();
      if (input_key_press_count() != presses) return;
    } else {
      input_pump();
    }
    double now = backend().clock();
    if (!(now < end)) return;
    backend().sleep(std::min(end - now, WAIT_STEP));
  }
}

// Seconds from now until timer_seconds() first reads more than `timer`, worked out on the
// same ticks, so that the pass it wakes finds the reading past it.
double seconds_until_timer_above(float timer) {
  double now = std::fmod(backend().time_of_day(), SECONDS_PER_DAY);
  if (!(now >= 0)) now = 0;
  double ticks = std::floor(static_cast<double>(timer) * TICKS_PER_SECOND) - 1;
  while (static_cast<float>(ticks / TICKS_PER_SECOND) <= timer) ticks += 1;
  // A microsecond more, so that rounding never wakes the pass just short of the tick.
  return ticks / TICKS_PER_SECOND - now + 1e-6;
}

// Whether nothing waits to be acted on; with `held_rests`, a key or button held counts as
// nothing.
bool nothing_to_act_on(bool held_rests) { return held_rests ? !input_waiting() : input_quiet(); }

// Rests until input arrives or the clock reaches `end`. A wake that brings no input (the
// window served something else) rests again.
void rest_until(double end, bool held_rests) {
  const long events = input_event_count();
  for (;;) {
    double now = backend().clock();
    if (!(now < end)) return;
    backend().rest(end - now);
    input_pump();
    if (input_event_count() != events || !nothing_to_act_on(held_rests)) return;
  }
}

// A pass that follows a wait without input, and took none itself, is like the one before
// it: only a deadline or new input can make the next one differ, so the loop sleeps until
// one of them comes. The pass after input always runs: what a pass changes after drawing
// (a button latched by the click) shows in the next one.
void rest_pass(double passes_per_second, bool held_rests) {
  if (never_rest_pace > 0) {
    frame_limit(passes_per_second > 0 ? passes_per_second : never_rest_pace);
    return;
  }
  input_pump();
  const long events = input_event_count();
  const DrawingState state = drawing_state_now();
  if (events == events_before_wait && nothing_to_act_on(held_rests) && state == state_before_pass)
    rest_until(std::min(wake_at, backend().clock() + REST_LONGEST), held_rests);
  events_before_wait = events;
  state_before_pass = state;
  wake_at = std::numeric_limits<double>::infinity();
  frame_limit(passes_per_second);
}

}  // namespace

void frames_reset() {
  limit_started = false;
  limit_point = 0;
  wake_at = std::numeric_limits<double>::infinity();
  events_before_wait = -1;
  state_before_pass = DrawingState{};
  never_rest_pace = 0;
  layered = false;
  pointer_sent = PointerSent{};
}

void frames_never_rest(double unlimited_passes_per_second) {
  never_rest_pace = std::max(unlimited_passes_per_second, 0.0);
}

// ---------------------------------------------------------------- frames

void frame_display() {
  backend().present(current_frame());
  image_presented(display_get());
  triangle3d_queue().clear();
  input_pump();
}

void display_auto() { backend().auto_display(true, current_frame()); }

void display_order_set() { layered = true; }
bool display_layered() { return layered; }

// ---------------------------------------------------------------- timing

void frame_limit(double passes_per_second) {
  if (!(passes_per_second > 0)) return;
  double now = backend().clock();
  if (!limit_started) {
    limit_started = true;
    limit_point = now;
    return;
  }
  double target = limit_point + 1.0 / passes_per_second;
  if (now - target > LIMIT_LATE) {
    limit_point = now;  // too late to catch up: start counting again from here
    return;
  }
  wait_until(target, false);
  limit_point = target;
}

void frame_rest(double passes_per_second) { rest_pass(passes_per_second, false); }

void frame_rest_while_held(double passes_per_second) { rest_pass(passes_per_second, true); }

void frame_wake_after(float timer) {
  // Outside two days of the timer's range the reading is no time of day at all.
  if (!(std::fabs(timer) < 2 * SECONDS_PER_DAY)) return;
  wake_at = std::min(wake_at, backend().clock() + seconds_until_timer_above(timer));
}

void delay(double seconds) {
  if (!(seconds > 0)) {
    input_pump();
    return;
  }
  wait_until(backend().clock() + seconds, false);
}

void key_wait(double seconds) {
  double end = std::numeric_limits<double>::infinity();
  if (seconds >= 0)
    end = backend().clock() + seconds;
  else if (std::isnan(seconds))
    end = backend().clock();
  wait_until(end, true);
}

// Only new input can end such a wait, so it sleeps on the window until some arrives, or a
// second has passed.
void input_wait() {
  const long events = input_event_count();
  input_pump();
  if (input_event_count() != events) return;
  backend().rest(REST_LONGEST);
  input_pump();
}

float timer_seconds() {
  double t = std::fmod(backend().time_of_day(), SECONDS_PER_DAY);
  if (!(t >= 0)) t = 0;
  double ticks = std::floor(t * TICKS_PER_SECOND);
  return static_cast<float>(ticks / TICKS_PER_SECOND);
}

// ---------------------------------------------------------------- window side

int desktop_width() { return backend().desktop_width(); }
int desktop_height() { return backend().desktop_height(); }

// Until the display says, a side every OpenGL the window asks for takes.
int texture_side_max() {
  const int side = backend().texture_side_max ? backend().texture_side_max() : 0;
  return side > 0 ? side : 2048;
}
void fullscreen_set() { backend().fullscreen(); }

void mouse_show(const std::string& shape) {
  if (pointer_sent.known && !pointer_sent.hidden && pointer_sent.shape == shape) return;
  pointer_sent = PointerSent{true, false, shape};
  backend().pointer_shape(shape);
}

void mouse_hide() {
  if (pointer_sent.known && pointer_sent.hidden) return;
  pointer_sent = PointerSent{true, true, pointer_sent.shape};
  backend().pointer_hide();
}

void mouse_move(double x, double y) {
  // Whole pixels, halves to the even neighbour (the default rounding mode).
  auto pixel = [](double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
  };
  backend().pointer_move(pixel(x), pixel(y));
}

// ---------------------------------------------------------------- sound

void sound_tone(double frequency, double ticks) {
  if (!(ticks > 0) || !(frequency > 0)) return;
  backend().tone(frequency, ticks / TICKS_PER_SECOND);
}
