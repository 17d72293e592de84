// Test control of the headless backend: scripted input, a virtual clock, answered boxes,
// and every presented frame kept for inspection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace headless {

// When a scripted event is released into the input queues.
enum When {
  NOW,           // at once
  AFTER_FRAMES,  // once n more frames have been presented (counted from the call)
  AFTER_POLLS,   // once the program has asked for input n more times
  AT_TIME        // once the virtual clock has advanced n seconds (from the call)
};
// Events are released by the backend's pump, which every polling, waiting and presenting
// operation runs first (frame_display after presenting): so the n-th poll sees an
// AFTER_POLLS n event, and the first poll after the n-th frame an AFTER_FRAMES n one.
// Events due at the same pump arrive in the order they were scripted.

// Back to a fresh state: no images, pages or open files, empty queues, no frames,
// the clock at `time_of_day` seconds since midnight, every box answered Yes.
void reset(double time_of_day = 36000.0);
// The same, except that the screen image stays (its pixels cleared, its drawing state as
// new), so that a program run over and over, such as a fuzzer's target, makes it only once.
void reset_keeping_screen(double time_of_day = 36000.0);

// buttons: bit 0 left, bit 1 right, bit 2 middle.
void mouse(When when, double n, int x, int y, int buttons = 0, int wheel = 0);
// A key press (and its release): ascii for character keys, or ascii 0 and a scan code.
void key(When when, double n, int ascii, int scan = 0);
// A press or a release alone. `key` names the physical key, as a real keyboard's key number
// does: by default the key typing that character. A release names the key it lets go, not
// what it types by then (Space let go with Ctrl held types a zero: ascii 0, key ' '); two
// keys typing the same character (both Enter keys) need numbers of their own.
void key_hold(When when, double n, int ascii, int scan, bool down, int key = 0);
void close_request(When when, double n);
// A typed text, one key each, all released together.
void type(When when, double n, const std::string& text);

// Answers of the coming boxes, in order; once used up every box is answered Yes.
void box_answers(const std::vector<bool>& answers);
struct Box {
  std::string title, text;
  bool answer;
};
const std::vector<Box>& boxes();

struct Frame {
  int width, height;
  std::vector<uint32_t> pixels;
  std::vector<Triangle3D> triangles;
  double time = 0;      // the virtual clock when it was presented
  uint64_t digest = 0;  // of its pixels, while frames_digest is on (0 otherwise)
  // What the page said was drawn on it since the frame_display before (all of it when it
  // could not say): outside it the frame is the one before.
  PageRect drawn = PAGE_RECT_NONE;
};
// Every presented frame, in order. To bound memory, only the pixels of the most recent
// frames are kept (frames_kept, default 200); older frames keep their size and
// triangles but their pixels are emptied.
const std::vector<Frame>& frames();
uint32_t frame_pixel(const Frame& f, int x, int y);  // 0 outside or when the pixels are gone
void frames_kept(size_t count);
// Every frame presented from now on gets a digest of its pixels (64-bit FNV-1a over the
// pixel words), which stays when the pixels go: long sessions compared frame by frame.
void frames_digest(bool on);
// Whether the window shows the display page by itself: from the start until the first
// frame_display, and again from display_auto until the next one.
bool display_auto_on();

double clock();        // virtual seconds since reset
void advance(double seconds);

struct Tone {
  double frequency, seconds;
};
const std::vector<Tone>& tones();
struct Pointer {
  std::string shape = "default";
  bool hidden = false;
  long shape_requests = 0;  // shapes and hides received, each a request to the display
  std::vector<std::pair<int, int>> moves;
  bool fullscreen = false;
};
const Pointer& pointer();
void desktop_size(int width, int height);
// The longest texture side the display takes (texture_side_max), as OpenGL answers it.
void texture_side_max(int side);

// A test whose program keeps polling, presenting or sleeping this many times since the
// last scripted event was released (presents count 10 each, as they cost far more) is
// ended by a std::runtime_error whose message begins "headless watchdog:" and names
// the scripted events still waiting (default 100000). Events made by the program's own
// mouse_move calls do not count as progress.
void watchdog(long limit);

}  // namespace headless
