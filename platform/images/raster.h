// Small helpers shared by the 2-D drawing, triangle and image-file code. Internal to platform/.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_store.h"

// A coordinate made a whole pixel number, halves to the even neighbour. Values far outside
// any image (and NaN) are pulled in to a range where pixel arithmetic cannot overflow; such
// points are clipped away anyway.
inline int coord_round(double v) {
  constexpr double limit = 536870912.0;  // 2^29
  if (!(v > -limit)) v = -limit;         // also catches NaN
  if (v > limit) v = limit;
  const int whole = static_cast<int>(v);
  if (whole == v) return whole;  // most coordinates are whole already
  return static_cast<int>(round_half_even(v));
}

// A rectangle of whole pixels, both corners included; x1 <= x2 and y1 <= y2 once ordered.
struct PixelRect {
  int x1, y1, x2, y2;
};

// Two corners in any order, each rounded like any coordinate.
inline PixelRect rect_ordered(double x1, double y1, double x2, double y2) {
  int ax = coord_round(x1), ay = coord_round(y1), bx = coord_round(x2), by = coord_round(y2);
  return {ax < bx ? ax : bx, ay < by ? ay : by, ax < bx ? bx : ax, ay < by ? by : ay};
}

// Clips an ordered rectangle to the image; false when nothing of it remains.
inline bool rect_clip(PixelRect& r, const Image& img) {
  if (r.x1 < 0) r.x1 = 0;
  if (r.y1 < 0) r.y1 = 0;
  if (r.x2 > img.width - 1) r.x2 = img.width - 1;
  if (r.y2 > img.height - 1) r.y2 = img.height - 1;
  return r.x1 <= r.x2 && r.y1 <= r.y2;
}

inline bool pixel_inside(const Image& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.width && y < img.height;
}

inline uint32_t* row_of(Image& img, int y) {
  return img.pixels.data() + static_cast<size_t>(y) * img.width;
}

// Stores a colour into one pixel: 32-bit images blend it, 256-colour images take its low
// byte as the palette index.
inline void store_pixel(Image& img, uint32_t& px, uint32_t color) {
  if (img.mode == IMAGE_256)
    px = color & 255;
  else
    px = blend_pixel(px, color);
}

// For each destination index t in [first, last] of a span of `dst_size` pixels, the
// source index: `origin` plus the 0-based index, within a span of `src_size` pixels, of the
// nearest pixel centre, reversed when `mirror`. Every scaled picture takes its pixels from
// here, so that a picture scaled while loaded shows the pixels a scaled copy would.
void span_map(std::vector<int>& map, int64_t first, int64_t last, int64_t dst_size,
              int64_t src_size, bool mirror, int64_t origin);

// Decodes an image file (host path) into ARGB pixels. False for a missing, empty,
// undecodable or implausibly large file, for one whose declared pixels could not come
// from its bytes, and for one whose image (a hardware one with what the display keeps of it)
// does not fit `max_bytes` left of the image budget.
bool image_decode_file(const std::string& host_path, int& width, int& height,
                       std::vector<uint32_t>& argb, int64_t max_bytes = INT64_MAX,
                       bool hardware = false);
// Whether an image file of `file_size` bytes, open at its start, can hold the `width` by
// `height` pixels of `channels` that its header declares; the position is kept.
bool image_size_plausible(std::FILE* f, int64_t file_size, int width, int height, int channels);
