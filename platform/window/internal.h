// Shared state of the real window backend (window/backend.cpp and the window/*.cpp
// files). Internal to the window backend: nothing outside those files includes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"

namespace window {

struct State {
  bool glut_ready = false;      // glutInit has run against a reachable display
  bool no_display = false;      // no X display could be opened: run without a window
  int id = 0;                   // the program's window, 0 while there is none
  int screen_w = 0, screen_h = 0;  // size of the display page the window shows
  int win_w = 0, win_h = 0;     // size of the window's content in window pixels
  bool fullscreen = false;
  bool size_changed = false;    // the window changed size since it was last drawn in whole
  bool drawn_once = false;      // the window has been mapped and drawn at least once
  bool first_present_done = false;
  bool auto_display = true;     // the window shows the display page by itself
  double auto_shown_at = -1.0;  // clock time of the last automatic refresh
  int buttons = 0;              // bit 0 left, bit 1 right, bit 2 middle
  int cursor = 0;               // the GLUT cursor wanted over the window
  bool closing = false;         // the program itself is closing the window
  bool window_lost = false;     // closed by the user: never opened again
  void* x_display = nullptr;    // the X connection and window behind `id`
  unsigned long x_window = 0;
  unsigned long delete_atom = 0;  // WM_DELETE_WINDOW: the window manager's close box
  int box_window = 0;           // the small window of a box shown before any other
  bool box_active = false;      // a message box owns the keyboard and mouse
};

State& state();
void* xlib_symbol(const char* name);  // an Xlib call, looked up rather than linked
void* xext_symbol(const char* name);  // a call of the X extensions' library, the same way
double now();  // monotonic seconds

// Opens the connection to the X display once; false when there is none.
bool display_open();
// Makes the program's window (at the display page's size) when it does not exist yet.
bool window_ensure();
void border_off();  // of the current window
// Serves pending window events (always, without the throttle of the pump); while a box is up,
// its own loop serves them the same way.
void events_serve();
// Sleeps until the X connection `display` has something to read, a key read off it waits to be
// served, or `seconds` pass. Only while the caller serves that connection: unread data would end
// every wait at once. `flush` first sends what the program asked of the server, which may owe
// it nothing until then. False, without waiting, when there is no connection to wait on.
bool connection_wait(void* display, double seconds, bool flush);
// Key presses and releases, the loss of the keyboard and the close box of the program's window,
// in the order they were read (window/backend.cpp).
void keys_serve();

// Presenting (window/present.cpp). All of them act on the program's window.
void present_frame(const FrameView& frame);
void present_auto_refresh();     // shows the display page as it is now
void scene_draw();               // the last frame: 3-D layer, then the 2-D page; no swap
void scene_show();               // the last frame again, whole, with the active box over it
void scene_forget();             // the GL context is gone: drop textures and buffers
int64_t texture_bytes(int width, int height);  // what OpenGL keeps of a hardware image drawn
void texture_free(Handle image);  // its hardware image was freed
void swap_interval_off();

// Image puts of the page (window/put.cpp), on the program's window.
bool put_ready();  // whether the window's pixels are the page's (asked once a window)
// Copies rectangle `r` of a page of `w` by `h` into the window's picture and puts it on the
// window; `over_black`: the page is over a 3-D layer, which shows black where nothing is drawn.
void put_rect(const uint32_t* pixels, int w, int h, const PageRect& r, bool over_black);
const uint32_t* put_picture(int w, int h);  // the picture, when it is of that size
void put_again();   // the whole picture again (an exposed window)
void put_wait();    // until the server has carried out every request sent
void put_forget();  // the window is gone: its graphics context and shared segment go too
void put_counts(long& shared, long& plain);  // puts through shared memory and the socket so far

// Message boxes (window/boxes.cpp). Answer 0 is the first button (Yes or OK).
int box_show(const std::string& title, const std::string& text, bool yes_no);
void box_draw();                 // draws the active box over the scene, in window pixels
void box_key(int key);           // character key while a box is active
void box_mouse(int button, bool down, int x, int y);
void box_window_closed();

// Sound (window/sound.cpp).
void tone_play(double frequency, double seconds);

}  // namespace window
