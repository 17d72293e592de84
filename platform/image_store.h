// The images behind the handles, with each image's own drawing state. Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

struct Image {
  int width = 0, height = 0;
  int mode = IMAGE_32;            // IMAGE_32, IMAGE_256 or IMAGE_HARDWARE
  std::vector<uint32_t> pixels;   // ARGB, or palette indices for IMAGE_256; rows top to bottom
  std::vector<uint32_t> palette;  // 256 entries for IMAGE_256
  int transparent_index = -1;     // IMAGE_256: palette index not drawn
  // drawing state
  Handle font = 16;
  Color foreground = 0xFFFFFFFF, background = 0xFF000000;
  int print_mode = 1;
  int cursor_x = 0, cursor_y = 0;  // text cursor in pixels
  // Whether every pixel is opaque: 1 yes, 0 no, -1 not known. Worked out on request
  // (image_opaque) and forgotten whenever the image is handed out for writing (image_get).
  mutable int opaque = -1;
  int64_t held = 0;  // what it counts against the image budget while held (image_bytes_held)
  int64_t texture_due = 0;  // a hardware image's texture to come, until the display makes it
  // A number no other state of any image has had: a fresh one whenever the image is handed
  // out for writing (image_get) or made. Equal versions mean equal pixels and drawing state.
  uint64_t version = 0;
  // What page_copy last left here: the source's version, and this image's own version just
  // after the copy (0 when the copy was partial or the image came from another).
  uint64_t copied_from = 0, copied_as = 0;
  // The pixels drawn on since two moments: since the image was last presented (frame_display
  // empties it and records the version it presented in `presented_as`), and since page_copy
  // last copied a whole page into it. Every change of a pixel widens both, so outside them
  // the pixels are as they were then. A frame then costs what changed on it, and a loop that
  // copies its backdrop back each pass copies only what it drew over.
  PageRect drawn_since_presented = PAGE_RECT_NONE, drawn_since_copied = PAGE_RECT_NONE;
  uint64_t presented_as = 0;  // 0: never presented as it is
};

// Marks pixels columns x0..x1, rows y0..y1 (inside the image) as drawn on.
inline void image_drawn(Image& img, int x0, int y0, int x1, int y1) {
  page_rect_widen(img.drawn_since_presented, x0, y0, x1, y1);
  page_rect_widen(img.drawn_since_copied, x0, y0, x1, y1);
}
inline void image_drawn_all(Image& img) { image_drawn(img, 0, 0, img.width - 1, img.height - 1); }

// The image of a handle: images below -1, pages 0 and above (made on first use at the
// screen's size). nullptr, without raising an error, for anything else. Every pixel of it
// counts as drawn on.
Image* image_get(Handle handle);
// The same for a caller that marks each pixel it changes itself (image_drawn); one that
// changes only the drawing state marks nothing.
Image* image_get_drawing(Handle handle);
// Same, but raises 258 "Invalid handle" when there is none.
Image* image_get_checked(Handle handle);
// The image of a handle for reading only: what is known of its pixels is kept. nullptr,
// without raising an error, when there is none.
const Image* image_read(Handle handle);
// Same, but raises 258 "Invalid handle" when there is none.
const Image* image_read_checked(Handle handle);
// The page has just been presented: what is drawn on it from now on is drawn since.
void image_presented(Handle page);
// A version no image has had yet; versions are never used twice in a run.
uint64_t image_version_next();
// The current drawing destination (never null once a screen exists; a page is made if needed).
// The caller marks each pixel it changes (image_drawn).
Image* dest_image();
// The same image for reading its drawing state: its version stays.
const Image* dest_read();
Handle screen_handle();  // the image that is the screen (display page 0)
// Resolves DEST_CURRENT to the current destination; the caller marks what it changes.
Image* dest_or(Handle destination);

// Blends one ARGB colour over one destination pixel: alpha 0 nothing, 255 replaces.
inline uint32_t blend_pixel(uint32_t dst, uint32_t src) {
  uint32_t a = src >> 24;
  if (a == 255) return src;
  if (a == 0) return dst;
  uint32_t da = dst >> 24;
  uint32_t inv = 255 - a;
  uint32_t r = (((src >> 16) & 255) * a + ((dst >> 16) & 255) * inv + 127) / 255;
  uint32_t g = (((src >> 8) & 255) * a + ((dst >> 8) & 255) * inv + 127) / 255;
  uint32_t b = ((src & 255) * a + (dst & 255) * inv + 127) / 255;
  uint32_t oa = a + (da * inv + 127) / 255;
  return (oa << 24) | (r << 16) | (g << 8) | b;
}

// The colour of a source pixel as ARGB (through the palette; transparent index gives 0).
inline uint32_t image_color_at(const Image& img, int x, int y) {
  uint32_t v = img.pixels[static_cast<size_t>(y) * img.width + x];
  if (img.mode != IMAGE_256) return v;
  if (static_cast<int>(v) == img.transparent_index) return 0;
  return img.palette[v & 255];
}

// Internal: every image handle alive (for tests and the hardware layer).
void images_reset();  // frees every image and page; the screen is gone
