// A fresh image store for each test, and small helpers to build and read images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/image_store.h"
#include "platform/platform.h"

// A 32-bit image filled with one colour, made the destination when `dest`.
inline Handle filled(int w, int h, Color c, bool dest = false) {
  Handle img = image_new(w, h);
  uint32_t* p = image_pixels(img);
  for (int i = 0; i < w * h; ++i) p[i] = c;
  if (dest) dest_set(img);
  return img;
}
// The colour of pixel (x, y) of a numbered image: tells where a copied pixel came from.
inline Color coded(int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); }
// An opaque image whose pixel (x, y) is coded(x, y).
inline Handle numbered(int w, int h) {
  Handle img = image_new(w, h);
  uint32_t* p = image_pixels(img);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[y * w + x] = coded(x, y);
  return img;
}
inline Color px(Handle img, int x, int y) { return image_pixels(img)[y * image_width(img) + x]; }

class ImageTest : public testing::Test {
 protected:
  void SetUp() override {
    images_reset();
    error_log_clear();
  }
  void TearDown() override { images_reset(); }
};
