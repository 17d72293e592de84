// The real backend: a freeglut window with an OpenGL context, fed by the X display.
// This file owns the window, its event callbacks, the pump, the pointer and time;
// presenting, message boxes and sound live in the window/*.cpp files beside it.
#include "platform/backend.h"
#include "platform/input.h"
#include "platform/window/internal.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <poll.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <thread>

namespace window {

State& state() {
  static State s;
  return s;
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace window

namespace {

void* symbol_of(void*& lib, const char* file, const char* name) {
  void* f = dlsym(RTLD_DEFAULT, name);
  if (f == nullptr) {
    if (lib == nullptr) lib = dlopen(file, RTLD_LAZY | RTLD_GLOBAL);
    if (lib != nullptr) f = dlsym(lib, name);
  }
  return f;
}

}  // namespace

// Xlib is loaded with freeglut; the few calls made here are looked up rather than linked.
void* window::xlib_symbol(const char* name) {
  static void* lib = nullptr;
  return symbol_of(lib, "libX11.so.6", name);
}

// The X extensions' library comes with the GL libraries mostly; where it is missing, the calls
// it serves are done without.
void* window::xext_symbol(const char* name) {
  static void* lib = nullptr;
  return symbol_of(lib, "libXext.so.6", name);
}

namespace {

using window::state;
using window::xlib_symbol;

// freeglut ends the process when it cannot open the display, so the display is probed
// first. The probe stays connected until freeglut is: a server that resets when its
// last client leaves would otherwise be resetting just as freeglut connects.
void* x_display_probe() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  auto open = reinterpret_cast<void* (*)(const char*)>(xlib_symbol("XOpenDisplay"));
  return open != nullptr ? open(name) : nullptr;
}

void x_display_release(void* display) {
  auto close = reinterpret_cast<int (*)(void*)>(xlib_symbol("XCloseDisplay"));
  if (close != nullptr) close(display);
}

}  // namespace

// Without a window manager the window's own one-pixel border would shift the picture.
void window::border_off() {
  auto set = reinterpret_cast<int (*)(void*, unsigned long, unsigned)>(
      xlib_symbol("XSetWindowBorderWidth"));
  void* display = glXGetCurrentDisplay();
  if (set != nullptr && display != nullptr) set(display, glXGetCurrentDrawable(), 0);
}

namespace {

// Window pixels to screen pixels: the page is stretched over the whole window.
int to_screen(int w, int window_size, int screen_size) {
  if (screen_size <= 0) return w;
  int64_t v = window_size > 0 ? int64_t(w) * screen_size / window_size : w;
  if (w < 0) v = 0;
  return static_cast<int>(std::clamp<int64_t>(v, 0, screen_size - 1));
}
int screen_x(int x) { return to_screen(x, state().win_w, state().screen_w); }
int screen_y(int y) { return to_screen(y, state().win_h, state().screen_h); }

int button_bit(int glut_button) {
  switch (glut_button) {
    case GLUT_LEFT_BUTTON: return 1;
    case GLUT_RIGHT_BUTTON: return 2;
    case GLUT_MIDDLE_BUTTON: return 4;
    default: return 0;
  }
}

// Scan codes of the extended keys, as the programs read them after a zero byte.
int scan_code(KeySym key) {
  switch (key) {
    case XK_Home: case XK_KP_Home: return SCAN_HOME;
    case XK_Up: case XK_KP_Up: return SCAN_UP;
    case XK_Prior: case XK_KP_Prior: return SCAN_PGUP;
    case XK_Left: case XK_KP_Left: return SCAN_LEFT;
    case XK_Right: case XK_KP_Right: return SCAN_RIGHT;
    case XK_End: case XK_KP_End: return SCAN_END;
    case XK_Down: case XK_KP_Down: return SCAN_DOWN;
    case XK_Next: case XK_KP_Next: return SCAN_PGDN;
    case XK_Insert: case XK_KP_Insert: return SCAN_INSERT;
    case XK_Delete: case XK_KP_Delete: return SCAN_DELETE;
    case XK_F11: return 133;
    case XK_F12: return 134;
    default:
      if (key >= XK_F1 && key <= XK_F10) return 59 + int(key - XK_F1);
      return 0;
  }
}

void on_display() {
  window::scene_show();
  state().drawn_once = true;
}

void on_reshape(int w, int h) {
  auto& s = state();
  // Told even of a size it had before: it may have had others since that were never told.
  s.size_changed = true;
  s.win_w = w;
  s.win_h = h;
  glutPostRedisplay();
}

// ---------------------------------------------------------------- keys

// freeglut names a key by the character it types at the moment, so a key let go after a
// modifier changed (Space let go with Ctrl held types a zero) could not be matched to its
// press. The key events of the program's window are therefore taken as Xlib reads them off
// the connection, before they are queued for freeglut, and served here by the X key number,
// which names the physical key.
// The window's loss of the keyboard and its close box are taken the same way, in their place
// among the keys. Taken from the queue, either could be read by freeglut first: freeglut drops
// the loss of the keyboard, and every key held then would stay held for good; it destroys the
// window on the close box before telling the program, leaving a program that wants to ask
// whether to save its work without a window to ask in.
using WireToEvent = Bool (*)(Display*, XEvent*, void*);
WireToEvent xlib_converters[LASTEvent] = {};

constexpr size_t KEYS_TAKEN_MAX = 256;
std::deque<XEvent> keys_taken;

bool is_close_message(const XEvent& e) {
  const auto& s = state();
  return e.type == ClientMessage && e.xclient.format == 32 &&
         static_cast<Atom>(e.xclient.data.l[0]) == s.delete_atom;
}

// While a box is up, freeglut takes the close box: it closes the window, which declines the
// box. The window's other messages are freeglut's.
bool is_taken(const XEvent& e) {
  if (e.xany.window != state().x_window) return false;  // a box's own window: freeglut serves it
  return e.type != ClientMessage || (is_close_message(e) && !state().box_active);
}

// Runs inside Xlib with the connection locked: it only converts and keeps the event.
Bool key_event_take(Display* display, XEvent* e, void* wire) {
  const int type = *static_cast<const unsigned char*>(wire) & 0x7f;
  WireToEvent convert = type < LASTEvent ? xlib_converters[type] : nullptr;
  if (convert == nullptr || !convert(display, e, wire)) return False;
  if (!is_taken(*e)) return True;
  keys_taken.push_back(*e);
  if (keys_taken.size() > KEYS_TAKEN_MAX) keys_taken.pop_front();
  return False;  // kept out of the queue
}

// A held key's auto-repeat comes as a release and a press at once unless the server is asked
// for repeats without the release; the release would let go of the key, and a press that
// types nothing (Space with Ctrl held) would not take it again.
void keys_watch(Display* display) {
  static Display* watched = nullptr;
  using Setter = WireToEvent (*)(Display*, int, WireToEvent);
  static auto set = reinterpret_cast<Setter>(xlib_symbol("XESetWireToEvent"));
  static auto detectable = reinterpret_cast<Bool (*)(Display*, Bool, Bool*)>(
      xlib_symbol("XkbSetDetectableAutoRepeat"));
  if (display == nullptr || display == watched || set == nullptr) return;
  for (int type : {KeyPress, KeyRelease, FocusOut, ClientMessage})
    xlib_converters[type] = set(display, type, key_event_take);
  Bool supported = False;
  if (detectable != nullptr) detectable(display, True, &supported);
  watched = display;
}

void key_press(XKeyEvent& e) {
  using Lookup = int (*)(XKeyEvent*, char*, int, KeySym*, void*);
  static auto lookup = reinterpret_cast<Lookup>(xlib_symbol("XLookupString"));
  char text[8] = {};
  KeySym symbol = NoSymbol;
  const int length = lookup != nullptr ? lookup(&e, text, sizeof text, &symbol, nullptr) : 0;
  const int ascii = length > 0 ? static_cast<unsigned char>(text[0]) : 0;
  const int scan = scan_code(symbol);
  if (state().box_active) {
    if (length > 0) window::box_key(ascii);
  } else if (symbol == XK_F4 && (e.state & Mod1Mask)) {
    input_close_request();  // Alt+F4 reaches the window itself when no window manager takes it
  } else if (scan != 0) {
    input_key_press(0, scan, int(e.keycode));  // Delete too, though it types a character
  } else if (length > 0) {
    input_key_press(ascii, 0, int(e.keycode));
  }
}

}  // namespace

// Releases are recorded while a box is up too: a key let go then is let go for the program.
// A key that went to a box ends the serve, so that the keys after the one answering it
// reach the program rather than the box.
void window::keys_serve() {
  while (!keys_taken.empty()) {
    XEvent e = keys_taken.front();
    keys_taken.pop_front();
    if (e.type == FocusOut) {
      input_keys_forget();  // releases made elsewhere will never arrive
      continue;
    }
    if (e.type == ClientMessage) {
      input_close_request();  // the close box: the window stays, the core decides the rest
      continue;
    }
    if (e.type == KeyRelease) {
      input_key_release(int(e.xkey.keycode));
      continue;
    }
    const bool to_box = state().box_active;
    key_press(e.xkey);
    if (to_box) return;
  }
}

namespace {

// Wheel direction +1 is a notch away from the user (up), which the programs read as -1.
void wheel_event(int direction, int x, int y) {
  if (state().box_active) return;
  input_mouse_event(screen_x(x), screen_y(y), state().buttons, direction > 0 ? -1 : 1);
}

void on_mouse(int button, int button_state, int x, int y) {
  bool down = button_state == GLUT_DOWN;
  if (button == 3 || button == 4) {  // wheel reported as buttons: only the press counts
    if (down) wheel_event(button == 3 ? 1 : -1, x, y);
    return;
  }
  int bit = button_bit(button);
  if (state().box_active) {
    window::box_mouse(button, down, x, y);
    // A button held since before the box is let go for the program too, or its next
    // click would find it still down and not count.
    if (!down && (state().buttons & bit) != 0) {
      state().buttons &= ~bit;
      input_mouse_event(screen_x(x), screen_y(y), state().buttons, 0);
    }
    return;
  }
  if (bit == 0) return;
  if (down)
    state().buttons |= bit;
  else
    state().buttons &= ~bit;
  input_mouse_event(screen_x(x), screen_y(y), state().buttons, 0);
}

void on_wheel(int, int direction, int x, int y) { wheel_event(direction, x, y); }

void on_motion(int x, int y) {
  if (state().box_active) return;
  input_mouse_event(screen_x(x), screen_y(y), state().buttons, 0);
}

// The window manager's close box. freeglut destroys the window after this returns,
// so the window is forgotten first; the core decides whether the program ends.
void on_close() {
  auto& s = state();
  if (s.closing) return;
  s.id = 0;
  s.window_lost = true;
  window::scene_forget();
  if (s.box_active) window::box_window_closed();
  input_close_request();
}

void window_callbacks() {
  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glutMouseFunc(on_mouse);
  glutMouseWheelFunc(on_wheel);
  glutMotionFunc(on_motion);
  glutPassiveMotionFunc(on_motion);
  glutCloseFunc(on_close);
}

void no_display_end() {
  std::fprintf(stderr, "%s: no X display: cannot open the window\n", program_invocation_short_name);
  program_end(1);
}

void screen_opened(int w, int h) {
  auto& s = state();
  bool resized = w != s.screen_w || h != s.screen_h;
  s.screen_w = w;
  s.screen_h = h;
  if (s.id == 0) {
    if (!s.window_lost && !window::window_ensure()) no_display_end();
    return;
  }
  if (resized && !s.fullscreen) {
    glutSetWindow(s.id);
    glutReshapeWindow(w, h);
  }
  s.auto_shown_at = -1.0;
}

// Events are served at most every half millisecond: the programs' busy loops poll
// far more often than that, and each serve costs a round trip to the X server.
// The automatic display shows the display page again this often while nothing is presented.
constexpr double AUTO_REFRESH = 1.0 / 30.0;

bool auto_refreshing() {
  const auto& s = state();
  return s.auto_display && s.id != 0 && !s.box_active;
}

double last_served = -1.0;

void serve(double t) {
  last_served = t;
  window::events_serve();
  if (auto_refreshing() && t - state().auto_shown_at >= AUTO_REFRESH)
    window::present_auto_refresh();
}

void pump() {
  double t = window::now();
  if (t - last_served < 0.0005 && t >= last_served) return;
  serve(t);
}

// Waiting ends early when the X server sends something, so input is served as it comes;
// otherwise the pump rests until the next automatic refresh is due, or at most this long.
constexpr double LONGEST_REST = 0.01;

double rest_before_pump(double left) {
  double rest = std::min(left, LONGEST_REST);
  if (auto_refreshing())
    rest = std::min(rest, std::max(0.0005, state().auto_shown_at + AUTO_REFRESH - window::now()));
  return rest;
}

// Sleeps until the window's connection has something to read or `seconds` pass. Only
// while the pump serves that connection: unread data would end every wait at once.
// `flush` first sends what the program asked of the server, which may owe it nothing until
// then, and reads what has come: a long wait must not sit on either.
void events_wait(double seconds, bool flush = false) {
  const auto& s = state();
  if (s.id == 0 || !window::connection_wait(s.x_display, seconds, flush))
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void sleep_serving(double seconds) {
  if (!(seconds > 0)) {
    pump();
    return;
  }
  double end = window::now() + seconds;
  for (;;) {
    pump();
    double left = end - window::now();
    if (left <= 0) break;
    events_wait(rest_before_pump(left));
  }
}

// One sleep on the connection, however long: the caller rests again if what woke it was
// not input. The automatic display still refreshes on time.
void rest_serving(double seconds) {
  if (auto_refreshing())
    seconds = std::min(seconds, std::max(0.0, state().auto_shown_at + AUTO_REFRESH - window::now()));
  if (seconds > 0) events_wait(seconds, true);
  serve(window::now());
}

double time_of_day() {
  using namespace std::chrono;
  auto t = system_clock::now();
  std::time_t whole = system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&whole, &local);
  double fraction = duration<double>(t - system_clock::from_time_t(whole)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void cursor_apply() {
  auto& s = state();
  if (s.id == 0 || s.box_active) return;
  glutSetWindow(s.id);
  glutSetCursor(s.cursor);
}

void pointer_shape(const std::string& shape) {
  state().cursor = shape == "text" ? GLUT_CURSOR_TEXT : GLUT_CURSOR_LEFT_ARROW;
  cursor_apply();
}

void pointer_hide() {
  state().cursor = GLUT_CURSOR_NONE;
  cursor_apply();
}

// The warp shows up later as an ordinary motion event, in screen pixels again.
void pointer_move(int x, int y) {
  auto& s = state();
  if (s.id == 0) return;
  int wx = s.screen_w > 0 ? static_cast<int>(int64_t(x) * s.win_w / s.screen_w) : x;
  int wy = s.screen_h > 0 ? static_cast<int>(int64_t(y) * s.win_h / s.screen_h) : y;
  glutSetWindow(s.id);
  glutWarpPointer(wx, wy);
}

void fullscreen() {
  auto& s = state();
  s.fullscreen = true;
  if (s.id == 0) return;
  glutSetWindow(s.id);
  glutFullScreen();
}

int desktop_size(int what, int fallback) {
  if (!window::display_open()) return fallback;
  int v = glutGet(what);
  return v > 0 ? v : fallback;
}

// OpenGL's longest texture side, asked once its context (the window's) exists; 0 before.
int gl_texture_side() {
  static GLint asked = 0;
  if (asked > 0 || state().id == 0) return asked;
  glutSetWindow(state().id);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &asked);
  return asked;
}

void close_window() {
  auto& s = state();
  if (s.id == 0) return;
  s.closing = true;
  glutDestroyWindow(s.id);
  s.id = 0;
  window::scene_forget();
  glutMainLoopEvent();
}

}  // namespace

namespace window {

bool display_open() {
  auto& s = state();
  if (s.glut_ready) return true;
  if (s.no_display) return false;
  void* probe = x_display_probe();
  if (probe == nullptr) {
    s.no_display = true;
    return false;
  }
  static char name[] = "program";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  x_display_release(probe);
  s.glut_ready = true;
  return true;
}

// A key released while another window has the keyboard never reaches this one, and would
// stay held for key_down until it was pressed again (the viewer would walk on by itself).
// freeglut does not ask for focus changes, so the window asks for them too and forgets
// every held key when it loses the keyboard (keys_serve).
void focus_messages_watch() {
  auto& s = state();
  auto attributes = reinterpret_cast<Status (*)(Display*, Window, XWindowAttributes*)>(
      xlib_symbol("XGetWindowAttributes"));
  auto select = reinterpret_cast<int (*)(Display*, Window, long)>(xlib_symbol("XSelectInput"));
  auto* display = static_cast<Display*>(s.x_display);
  XWindowAttributes now;
  if (attributes == nullptr || select == nullptr || display == nullptr || s.x_window == 0) return;
  if (attributes(display, s.x_window, &now))
    select(display, s.x_window, now.your_event_mask | FocusChangeMask);
}

// The close box reaches the window as a message from the window manager, named by this atom;
// it is taken off the connection with the keys (keys_watch) and becomes a close request. The
// core then ends a program that never asks for close requests; one that asks keeps its window.
void close_messages_watch() {
  auto& s = state();
  s.x_display = glXGetCurrentDisplay();
  s.x_window = glXGetCurrentDrawable();
  auto intern = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(xlib_symbol("XInternAtom"));
  s.delete_atom = intern != nullptr && s.x_display != nullptr
                      ? intern(static_cast<Display*>(s.x_display), "WM_DELETE_WINDOW", False)
                      : 0;
  focus_messages_watch();
  keys_watch(static_cast<Display*>(s.x_display));
}

bool window_ensure() {
  auto& s = state();
  if (s.id != 0) return true;
  if (s.window_lost || !display_open()) return false;
  int w = s.screen_w > 0 ? s.screen_w : 640;
  int h = s.screen_h > 0 ? s.screen_h : 480;
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(w, h);
  // Centred on the desktop (a window manager may place it elsewhere).
  int x = s.fullscreen ? 0 : std::max(0, (glutGet(GLUT_SCREEN_WIDTH) - w) / 2);
  int y = s.fullscreen ? 0 : std::max(0, (glutGet(GLUT_SCREEN_HEIGHT) - h) / 2);
  glutInitWindowPosition(x, y);
  s.id = glutCreateWindow(program_invocation_short_name);
  border_off();
  close_messages_watch();
  s.win_w = w;
  s.win_h = h;
  s.drawn_once = false;
  s.auto_shown_at = -1.0;
  window_callbacks();
  glewInit();  // failure leaves the optional entry points null; the fallbacks cover them
  swap_interval_off();
  glutSetCursor(s.cursor);
  if (s.fullscreen) glutFullScreen();
  return true;
}

bool connection_wait(void* display, double seconds, bool flush) {
  static auto queued = reinterpret_cast<int (*)(void*, int)>(xlib_symbol("XEventsQueued"));
  static auto connection = reinterpret_cast<int (*)(void*)>(xlib_symbol("XConnectionNumber"));
  if (display == nullptr || queued == nullptr || connection == nullptr) return false;
  // Read, not served; key events read off the connection wait among the keys taken.
  if (queued(display, flush ? QueuedAfterFlush : QueuedAlready) > 0 || !keys_taken.empty())
    return true;
  pollfd p{connection(display), POLLIN, 0};
  auto whole = static_cast<time_t>(seconds);
  timespec wait{whole, static_cast<long>((seconds - double(whole)) * 1e9)};
  ppoll(&p, 1, &wait, nullptr);
  return true;
}

void events_serve() {
  auto& s = state();
  if (s.glut_ready && (s.id != 0 || s.box_window != 0)) glutMainLoopEvent();
  keys_serve();
}

}  // namespace window

void backend_window_install() {
  Backend b{};
  b.screen_opened = screen_opened;
  b.present = window::present_frame;
  b.auto_display = [](bool on, const FrameView& frame) {
    window::state().auto_display = on;
    if (on) window::present_auto_refresh();
  };
  b.pump = pump;
  b.error_box = [](const std::string& title, const std::string& text) {
    return window::box_show(title, text, true) == 0;
  };
  b.critical_box = [](const std::string& text) { window::box_show("Critical Error", text, false); };
  b.clock = window::now;
  b.sleep = sleep_serving;
  b.rest = rest_serving;
  b.time_of_day = time_of_day;
  b.pointer_shape = pointer_shape;
  b.pointer_hide = pointer_hide;
  b.pointer_move = pointer_move;
  b.fullscreen = fullscreen;
  b.desktop_width = [] { return desktop_size(GLUT_SCREEN_WIDTH, 1024); };
  b.desktop_height = [] { return desktop_size(GLUT_SCREEN_HEIGHT, 768); };
  b.tone = window::tone_play;
  b.close_window = close_window;
  b.texture_bytes = window::texture_bytes;
  b.texture_side_max = gl_texture_side;
  b.hardware_freed = window::texture_free;
  state().cursor = GLUT_CURSOR_LEFT_ARROW;
  backend_install(b);
}
