// Mouse and keyboard queues, fed by the backend and read by the program.
#include "platform/input.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/image_store.h"
#include "platform/platform.h"

namespace {

struct MouseEvent {
  int x = 0, y = 0, buttons = 0, wheel = 0;
};

// A program that stops reading one of the queues (most loops never call key_hit) must
// not make it grow without end: past these sizes the oldest entries go.
constexpr size_t MOUSE_QUEUE_MAX = 65536;
constexpr size_t KEY_QUEUE_MAX = 256;

std::deque<MouseEvent> mouse_queue;
MouseEvent mouse_last;  // the last event taken, already clamped to the screen
// Buttons whose press the current drain of the queue has taken. A loop looks only at the
// last event of a drain, so a press and its release taken together would never be seen
// down: the drain stops short of such a release and the next drain takes it.
int drain_pressed = 0;

std::deque<std::string> typed_keys;  // key_read
std::deque<int> key_events;          // key_hit
// key_down: the key_hit code each physical key held down was pressed as. Two keys may share
// a code (both Enter keys): it is held while either is.
std::map<int, int> held_keys;

bool close_pending = false;
bool close_asked = false;  // the program has called close_requested at least once
long polls = 0;
long mouse_taken = 0;
long key_presses = 0;
long events = 0;

template <typename T>
void push_bounded(std::deque<T>& queue, const T& value, size_t limit) {
  queue.push_back(value);
  while (queue.size() > limit) queue.pop_front();
}

int key_code(int ascii, int scan) { return ascii != 0 ? ascii : 256 * scan; }

// Positions are reported within the display page; before there is one, only the
// lower edge applies.
MouseEvent clamped(MouseEvent e) {
  e.x = std::max(e.x, 0);
  e.y = std::max(e.y, 0);
  const Image* page = image_read(display_get());
  if (page && page->width > 0 && page->height > 0) {
    e.x = std::min(e.x, page->width - 1);
    e.y = std::min(e.y, page->height - 1);
  }
  return e;
}

}  // namespace

// ---------------------------------------------------------------- fed by the backend

void input_mouse_event(int x, int y, int buttons, int wheel) {
  push_bounded(mouse_queue, MouseEvent{x, y, buttons & 7, std::clamp(wheel, -1, 1)},
               MOUSE_QUEUE_MAX);
  ++events;
}

void input_key_press(int ascii, int scan, int key) {
  ascii &= 255;
  scan &= 255;
  if (ascii == 0 && scan == 0) return;
  std::string typed = ascii != 0 ? std::string(1, static_cast<char>(ascii))
                                 : std::string{'\0', static_cast<char>(scan)};
  push_bounded(typed_keys, typed, KEY_QUEUE_MAX);
  push_bounded(key_events, key_code(ascii, scan), KEY_QUEUE_MAX);
  held_keys[key] = key_code(ascii, scan);
  ++key_presses;
  ++events;
}

void input_key_release(int key) {
  held_keys.erase(key);
  ++events;
}

void input_keys_forget() {
  held_keys.clear();
  ++events;
}

void input_close_request() {
  close_pending = true;
  ++events;
}

void input_reset() {
  mouse_queue.clear();
  mouse_last = {};
  drain_pressed = 0;
  typed_keys.clear();
  key_events.clear();
  held_keys.clear();
  close_pending = false;
  close_asked = false;
  polls = 0;
  mouse_taken = 0;
  key_presses = 0;
  events = 0;
}

long input_poll_count() { return polls; }
long input_event_count() { return events; }

bool input_waiting() { return !mouse_queue.empty() || !typed_keys.empty() || close_pending; }

bool input_quiet() { return !input_waiting() && mouse_last.buttons == 0 && held_keys.empty(); }
long input_key_press_count() { return key_presses; }

void input_pump() {
  backend().pump();
  if (close_pending && !close_asked) {
    close_pending = false;
    program_end(0);
  }
}

void input_poll() {
  ++polls;
  input_pump();
}

// ---------------------------------------------------------------- mouse

int mouse_poll() {
  input_poll();
  const int released = mouse_queue.empty() ? 0 : mouse_last.buttons & ~mouse_queue.front().buttons;
  if (mouse_queue.empty() || (released & drain_pressed) != 0) {
    drain_pressed = 0;  // reported empty: the next call starts a new drain
    return 0;
  }
  const int before = mouse_last.buttons;
  mouse_last = clamped(mouse_queue.front());
  mouse_queue.pop_front();
  ++mouse_taken;
  drain_pressed |= mouse_last.buttons & ~before;
  return -1;
}

long mouse_taken_count() { return mouse_taken; }
bool TakeMouseEvents() {
  bool taken = false;
  while (mouse_poll() != 0) taken = true;
  return taken;
}

int mouse_x() { return mouse_last.x; }
int mouse_y() { return mouse_last.y; }

int mouse_button(int n) {
  if (n < 1 || n > 3) return 0;
  return (mouse_last.buttons >> (n - 1)) & 1 ? -1 : 0;
}

int mouse_wheel() { return mouse_last.wheel; }

// ---------------------------------------------------------------- keyboard

std::string key_read() {
  input_poll();
  if (typed_keys.empty()) return "";
  std::string key = typed_keys.front();
  typed_keys.pop_front();
  return key;
}

int key_hit() {
  input_poll();
  if (key_events.empty()) return 0;
  int code = key_events.front();
  key_events.pop_front();
  return code;
}

int key_down(int code) {
  input_poll();
  for (const auto& held : held_keys)
    if (held.second == code) return -1;
  return 0;
}

// A key still held down stays held for key_down: emptying the buffers does not lift it.
void key_clear() {
  typed_keys.clear();
  key_events.clear();
}

// ---------------------------------------------------------------- window

bool close_requested() {
  // Marked before pumping, so a request that arrives in this very pump is answered
  // here instead of ending the program.
  close_asked = true;
  input_poll();
  bool requested = close_pending;
  close_pending = false;
  return requested;
}
