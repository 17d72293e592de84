// What the pixel-pinning tests share: a well-mixed 32-bit value to fill pictures with, and a
// digest of every pixel of a picture, so that a whole frame or destination is pinned by one
// number that any changed pixel changes.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline uint32_t Mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// 64-bit FNV-1a over the picture's pixels, row by row, each pixel's bytes low byte first.
inline uint64_t PixelDigest(Handle image) {
  const uint32_t* p = image_pixels(image);
  const int n = image_width(image) * image_height(image);
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < n; ++i)
    for (int b = 0; b < 4; ++b) {
      h ^= (p[i] >> (8 * b)) & 255;
      h *= 1099511628211ull;
    }
  return h;
}
