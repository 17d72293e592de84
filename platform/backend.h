// What the core asks of a backend (headless or real window). Internal to platform/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// One queued textured triangle of the 3-D layer, as triangle_map_3d received it.
struct Triangle3D {
  Handle image;
  float s[3][2];  // source points in texture pixels
  float v[3][3];  // view-space points
};

// Pixels of a page, columns x0..x1 and rows y0..y1; none when x1 < x0.
struct PageRect {
  int x0, y0, x1, y1;
};
constexpr PageRect PAGE_RECT_NONE{0, 0, -1, -1};
inline bool page_rect_empty(const PageRect& r) { return r.x1 < r.x0 || r.y1 < r.y0; }
inline void page_rect_widen(PageRect& r, int x0, int y0, int x1, int y1) {
  if (page_rect_empty(r)) {
    r = {x0, y0, x1, y1};
    return;
  }
  if (x0 < r.x0) r.x0 = x0;
  if (y0 < r.y0) r.y0 = y0;
  if (x1 > r.x1) r.x1 = x1;
  if (y1 > r.y1) r.y1 = y1;
}

// The frame handed over by frame_display: the display page and the 3-D queue.
struct FrameView {
  const uint32_t* pixels;
  int width, height;
  const std::vector<Triangle3D>* triangles;  // empty unless the 3-D layer is in use
  bool layered;                              // display_order_set was called
  uint64_t version = 0;  // the page's image_version: the same number, the same pixels
  // Outside `drawn` the page is as it was when presented at version `drawn_since` (0: not
  // known; every pixel may have changed).
  PageRect drawn = PAGE_RECT_NONE;
  uint64_t drawn_since = 0;
};

struct Backend {
  // The display page changed size (screen_set) or the text screen was chosen.
  void (*screen_opened)(int width, int height);
  // frame_display: the first call may wait for the display; later ones must not.
  void (*present)(const FrameView& frame);
  // display_auto(true) until the next present: the window shows the display page itself.
  void (*auto_display)(bool on, const FrameView& frame);
  // Deliver pending window events into the input queues (input.h). Called by every
  // polling, waiting and presenting operation.
  void (*pump)();
  // Modal boxes; error_box answers true for Yes.
  bool (*error_box)(const std::string& title, const std::string& text);
  void (*critical_box)(const std::string& text);
  // Time: seconds since an arbitrary start (monotonic), and waiting.
  double (*clock)();
  void (*sleep)(double seconds);
  // Sleeps until input may have come (the window has something to serve) or `seconds` pass,
  // then serves the window as pump does. Ending early on a sign that came to nothing is
  // allowed: the caller looks at the input queues and may rest again.
  void (*rest)(double seconds);
  // Local time of day in seconds, for timer_seconds.
  double (*time_of_day)();
  void (*pointer_shape)(const std::string& shape);
  void (*pointer_hide)();
  void (*pointer_move)(int x, int y);
  void (*fullscreen)();
  int (*desktop_width)();
  int (*desktop_height)();
  void (*tone)(double frequency, double seconds);
  void (*close_window)();
  // The bytes the display keeps for a hardware image of this size once it is drawn, beside
  // the image's own pixels; nullptr where it keeps nothing.
  int64_t (*texture_bytes)(int width, int height);
  // The longest side a hardware image's texture may have on the display; 0 while it is not
  // known yet. May be nullptr.
  int (*texture_side_max)();
  // A hardware image was freed: what the display kept of it goes too. May be nullptr.
  void (*hardware_freed)(Handle image);
};

Backend& backend();
void backend_install(const Backend& b);
void backend_headless_install();
void backend_window_install();  // the real freeglut/OpenGL/OpenAL backend

// A host file opened with the open flags `flags` (and `create_mode` for a file it makes), only
// when it is a regular file or a link to one: no open waits for another program (a pipe that
// nobody writes), and a folder fails with EISDIR, anything else (pipe, socket, device) with
// ENXIO. The descriptor blocks as usual once opened; -1 with errno set on failure.
int regular_file_open(const std::string& host_path, int flags, unsigned create_mode = 0);
// The same for an entry of an open folder (openat), `folder` AT_FDCWD for the current one.
int regular_file_open_at(int folder, const std::string& entry, int flags, unsigned create_mode = 0);

// Test seams of the held folders (held_folder.cpp). The move that refuses an existing target
// answers as on a file system that lacks it (EINVAL), so that the way round it is taken.
void held_rename_refused_set(bool on);
// Second names for a file (hard links) answer as on a file system that makes none (EPERM).
void held_link_refused_set(bool on);
// A step run after each file held_file_write_new or held_file_create_new makes, with the
// entry's name, so that a test can change the folder (swap its name for a link, put an entry
// where a file is to go) between one step of a load or save and the next.
void held_write_step_set(std::function<void(const std::string& entry)> step);

// Test seam of the program's folder: the folder under the host path held and made current as
// program_folder_enter does with the folder of the program file, so that a test can remove or
// rename it while it is held; "" lets go of it.
void program_folder_hold(const std::string& host_path);

// Test seam of the folders the platform makes (dir_make, dir_make_real, folder_hold): each is
// refused with the host error `host_error` (0: none), as a file system that refuses it would
// (EROFS: one mounted read-only), so that a test can see the box that names the cause.
void folder_make_refused_set(int host_error);

// What the window's last frame_display did with the page, for tests: the part of the page
// compared with the page shown and the part sent to the display (none when nothing was), and
// how many frames it was handed; and since the program started, how many rectangles were put
// on the window through shared memory and through the socket, and how many frames (whole or
// part) OpenGL drew.
struct PresentWork {
  PageRect compared = PAGE_RECT_NONE, sent = PAGE_RECT_NONE;
  long presents = 0;
  long shared_puts = 0, plain_puts = 0, gl_frames = 0;
};
PresentWork window_present_work();
// Test seam: the window puts as on a server without shared memory (set before its first frame).
void window_shared_puts_refused_set(bool on);

// Resets used by the headless backend between tests.
void files_reset();   // closes every file number and lets go of the program's folder
void images_reset();  // frees every image and page; no screen; the budget as at the start
// The bytes the pixels of all images may take at once (budget_for of the machine at the start),
// so that tests can reach the limit with small pictures.
void image_budget_set(int64_t bytes);
// The image budget of a machine with `physical` bytes of memory, for a process that already maps
// `mapped` bytes under an address-space limit of `as_limit` bytes (negative: no limit).
int64_t budget_for(int64_t physical, int64_t as_limit, int64_t mapped);
// The pixel bytes of every image alive, and the textures the display has made of the hardware
// ones, all of which count against it. Each hardware image not drawn yet keeps room in the
// budget for its texture to come, without counting here.
int64_t image_bytes_held();
// The display has made the texture of a hardware image, keeping `bytes` of it (0: it let the
// texture go): from now on these count instead of the room kept for it.
void image_texture_made(Handle image, int64_t bytes);
// Frees every image and page but the screen image, which keeps its handle and size with its
// pixels cleared and its drawing state as new; images_reset when the screen is no image.
void images_reset_keeping_screen();
void fonts_reset();   // frees loaded fonts
// The 3-D layer: triangles queued since the last frame_display (draw/triangles.cpp).
std::vector<Triangle3D>& triangle3d_queue();
bool display_layered();  // display_order_set was called
void frames_reset();     // no frame limit point, no layer order (frames.cpp)
// Tests: frame_rest and frame_rest_while_held never rest, as loops ran before they could, and a
// loop without a frame limit makes this many passes a second at them (those passes then take
// virtual time); 0 rests again. The one switch for every loop of both programs.
void frames_never_rest(double unlimited_passes_per_second);
