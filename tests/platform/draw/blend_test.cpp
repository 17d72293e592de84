// Row blending against the one-pixel blend it must match to the last bit: every alpha over
// every pair of channel values, rows of every length around the vector width, and the
// translucent image copies and boxes that run through it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/draw/blend.h"
#include "tests/platform/image_fixture.h"

namespace {

// Every source alpha with every source and destination value of one channel, each channel
// and the destination's alpha taking the values in turn, in rows of 256 pixels.
template <class Blend>
void EveryAlphaAndValue(Blend blend, const char* name) {
  std::vector<uint32_t> src(256), dst(256), want(256);
  int wrong = 0;
  for (uint32_t a = 0; a < 256 && wrong < 10; ++a)
    for (uint32_t s = 0; s < 256 && wrong < 10; ++s) {
      for (uint32_t d = 0; d < 256; ++d) {
        src[d] = a << 24 | s << 16 | (255 - s) << 8 | (s * 7 & 255);
        dst[d] = (d * 13 & 255) << 24 | d << 16 | (s ^ d) << 8 | (255 - d);
        want[d] = blend_pixel(dst[d], src[d]);
      }
      blend(dst.data(), src.data(), dst.size());
      for (uint32_t d = 0; d < 256; ++d)
        if (dst[d] != want[d] && ++wrong <= 10)
          ADD_FAILURE() << name << ": alpha " << a << " s " << s << " d " << d << std::hex
                        << " got " << dst[d] << " want " << want[d];
    }
}

TEST(BlendRow, EveryAlphaAndChannelValueMatchesThePixelBlend) {
  EveryAlphaAndValue(blend_row, "blend_row");
  EveryAlphaAndValue(blend_row_portable, "blend_row_portable");
}

TEST(BlendRow, OneColourOverEveryValueMatchesThePixelBlend) {
  using Fill = void (*)(uint32_t*, size_t, uint32_t);
  for (Fill fill : {Fill(blend_row_color), Fill(blend_row_color_portable)}) {
    std::vector<uint32_t> dst(256);
    for (uint32_t a = 0; a < 256; ++a)
      for (uint32_t s = 0; s < 256; ++s) {
        uint32_t color = a << 24 | s << 16 | (255 - s) << 8 | (s * 7 & 255);
        for (uint32_t d = 0; d < 256; ++d) dst[d] = (d * 13 & 255) << 24 | d << 16 | (s ^ d) << 8 | d;
        fill(dst.data(), dst.size(), color);
        for (uint32_t d = 0; d < 256; ++d) {
          uint32_t before = (d * 13 & 255) << 24 | d << 16 | (s ^ d) << 8 | d;
          ASSERT_EQ(dst[d], blend_pixel(before, color)) << std::hex << color << " over " << before;
        }
      }
  }
}

TEST(BlendRow, RowsOfAnyLengthAndStartLeaveTheirNeighboursAlone) {
  std::mt19937 rng(7);
  for (size_t start = 0; start < 4; ++start)
    for (size_t n = 0; n <= 13; ++n) {
      std::vector<uint32_t> src(20), dst(20);
      for (auto& p : src) p = rng();
      for (auto& p : dst) p = rng();
      std::vector<uint32_t> want = dst, want_fill = dst, fill = dst;
      for (size_t i = start; i < start + n; ++i) {
        want[i] = blend_pixel(dst[i], src[i]);
        want_fill[i] = blend_pixel(dst[i], 0x80336699);
      }
      blend_row(dst.data() + start, src.data() + start, n);
      blend_row_color(fill.data() + start, n, 0x80336699);
      EXPECT_EQ(dst, want) << start << " " << n;
      EXPECT_EQ(fill, want_fill) << start << " " << n;
    }
}

// Random pixels with alphas spread over the whole range, and some rows all opaque.
Handle Noise(int w, int h, std::mt19937& rng) {
  Handle img = image_new(w, h);
  uint32_t* p = image_pixels(img);
  for (int i = 0; i < w * h; ++i) {
    uint32_t a = rng() % 4 == 0 ? 255 : rng() % 4 == 0 ? 0 : rng() & 255;
    p[i] = a << 24 | (rng() & 0xFFFFFF);
  }
  for (int x = 0; x < w; ++x) p[x] |= 0xFF000000;
  return img;
}

class TranslucentCopy : public ImageTest {};

TEST_F(TranslucentCopy, ImageCopiesMatchThePixelBlend) {
  std::mt19937 rng(11);
  struct Case {
    int sw, sh;
    double x1, y1, x2, y2;  // destination corners; x2 < -1e8 for a copy at its own size
  };
  const Case cases[] = {{37, 21, 3, 5, -1e9, 0},   {64, 64, -7, -3, -1e9, 0},
                        {64, 64, 30, 40, -1e9, 0},  {64, 64, 10, 10, 32, 32},
                        {5, 7, 0, 0, 49, 33},       {64, 64, 60, 10, 4, 50},
                        {16, 16, -5, 2, 22, 20}};
  for (const Case& c : cases) {
    Handle src = Noise(c.sw, c.sh, rng), dst = Noise(50, 40, rng);
    std::vector<uint32_t> before(image_pixels(dst), image_pixels(dst) + 50 * 40);
    // A reference copy of the destination, blended below pixel by pixel.
    Handle ref = image_new(50, 40);
    std::copy(before.begin(), before.end(), image_pixels(ref));
    if (c.x2 < -1e8) {
      image_put(src, c.x1, c.y1, dst);
    } else {
      image_put_scaled(src, c.x1, c.y1, c.x2, c.y2, dst);
    }
    // The reference: nearest-pixel source of each destination pixel, blended one by one.
    double x2 = c.x2 < -1e8 ? c.x1 + c.sw - 1 : c.x2, y2 = c.x2 < -1e8 ? c.y1 + c.sh - 1 : c.y2;
    int lx = int(std::min(c.x1, x2)), hx = int(std::max(c.x1, x2));
    int ly = int(std::min(c.y1, y2)), hy = int(std::max(c.y1, y2));
    bool mx = x2 < c.x1, my = y2 < c.y1;
    int dw = hx - lx + 1, dh = hy - ly + 1;
    uint32_t* r = image_pixels(ref);
    const uint32_t* s = image_pixels(src);
    for (int y = std::max(ly, 0); y <= std::min(hy, 39); ++y)
      for (int x = std::max(lx, 0); x <= std::min(hx, 49); ++x) {
        int64_t j = ((2 * int64_t(x - lx) + 1) * c.sw) / (2 * dw);
        int64_t k = ((2 * int64_t(y - ly) + 1) * c.sh) / (2 * dh);
        if (mx) j = c.sw - 1 - j;
        if (my) k = c.sh - 1 - k;
        uint32_t p = s[k * c.sw + j];
        if (p >> 24) r[y * 50 + x] = blend_pixel(r[y * 50 + x], p);
      }
    for (int i = 0; i < 50 * 40; ++i)
      ASSERT_EQ(image_pixels(dst)[i], r[i]) << "case " << (&c - cases) << " pixel " << i;
  }
}

TEST_F(TranslucentCopy, BoxesMatchThePixelBlend) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    Handle dst = Noise(45, 30, rng);
    std::vector<uint32_t> want(image_pixels(dst), image_pixels(dst) + 45 * 30);
    dest_set(dst);
    uint32_t color = rng();
    int x1 = int(rng() % 60) - 8, y1 = int(rng() % 40) - 5, x2 = int(rng() % 60) - 8,
        y2 = int(rng() % 40) - 5;
    box_fill(x1, y1, x2, y2, color);
    for (int y = std::max(std::min(y1, y2), 0); y <= std::min(std::max(y1, y2), 29); ++y)
      for (int x = std::max(std::min(x1, x2), 0); x <= std::min(std::max(x1, x2), 44); ++x)
        want[y * 45 + x] = blend_pixel(want[y * 45 + x], color);
    for (int i = 0; i < 45 * 30; ++i)
      ASSERT_EQ(image_pixels(dst)[i], want[i]) << std::hex << color << std::dec << " pixel " << i;
    image_free(dst);
  }
}

}  // namespace
