// Small helpers shared by the 2-D drawing, triangle and image-file code. Internal to platform/.
#pragma once

#include <cmath>
#include <cstdint>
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
  return static_cast<int>(round_half_even(v));
}

// Stores a colour into one pixel: 32-bit images blend it, 256-colour images take its low
// byte as the palette index.
inline void store_pixel(Image& img, uint32_t& px, uint32_t color) {
  if (img.mode == IMAGE_256)
    px = color & 255;
  else
    px = blend_pixel(px, color);
}

// Decodes an image file (host path) into ARGB pixels. False for a missing, empty,
// undecodable or implausibly large file.
bool image_decode_file(const std::string& host_path, int& width, int& height,
                       std::vector<uint32_t>& argb);
