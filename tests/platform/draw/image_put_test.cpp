// Copying images: at a point, scaled, parts, whole destination, mirroring, alpha, palettes.
#include <functional>

#include "tests/platform/image_fixture.h"

class ImagePut : public ImageTest {};

// Calls with no destination argument land on dst, the image made by filled(..., true). The put at
// (-1, -1) keeps only source row 1, columns 1..2, at x 0..1, y 0, hence coded(x + 1, 1).
TEST_F(ImagePut, AtAPointAtItsOwnSizeRoundedAndClipped) {
  Handle src = numbered(3, 2);
  Handle dst = filled(8, 6, 0, true);
  image_put(src, 2, 1);
  image_put(src, 6.5, 4.5);  // rounds to (6, 4): one column clipped away
  image_put(src, -1, -1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      Color want = 0;
      if (x >= 2 && x <= 4 && y >= 1 && y <= 2) want = coded(x - 2, y - 1);
      if (x >= 6 && y >= 4) want = coded(x - 6, y - 4);
      if (x <= 1 && y == 0) want = coded(x + 1, 1);
      ASSERT_EQ(px(dst, x, y), want) << x << "," << y;
    }
}

// Destination corners are inclusive, so 0..3 is 4 pixels wide and each of the 2x2 source pixels
// becomes a 2x2 block.
TEST_F(ImagePut, ScaledIntoBothCornersIncludedByNearestPixel) {
  Handle src = numbered(2, 2);
  Handle dst = filled(8, 8, 0, true);
  image_put_scaled(src, 0, 0, 3, 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(px(dst, x, y), x < 4 && y < 4 ? coded(x / 2, y / 2) : 0u) << x << "," << y;

  // A 4-wide row squeezed into 2 pixels takes the pixels nearest their centres.
  Handle row = numbered(4, 1);
  Handle small = filled(2, 1, 0);
  // Each destination centre scaled by 4 / 2 lands on a source pixel: 0.5 -> 1.0 gives pixel 1, and
  // 1.5 -> 3.0 gives pixel 3.
  image_put_scaled(row, 0, 0, 1, 0, small);
  EXPECT_EQ(px(small, 0, 0), coded(1, 0));
  EXPECT_EQ(px(small, 1, 0), coded(3, 0));
}

TEST_F(ImagePut, ScaledPastTheEdgeIsClipped) {
  // The viewer-wide stretch: one pixel larger than the destination on each axis.
  Handle src = numbered(4, 4);
  Handle dst = filled(4, 4, 0);
  // Corners 0..4 span 5 pixels, so the fifth column and row fall outside the 4x4 destination.
  image_put_scaled(src, 0, 0, 4, 4, dst);
  EXPECT_EQ(px(dst, 0, 0), coded(0, 0));
  // 4 source pixels over 5 destination pixels: centres 0.4, 1.2, 2.0, 2.8
  EXPECT_EQ(px(dst, 1, 1), coded(1, 1));
  EXPECT_EQ(px(dst, 2, 2), coded(2, 2));
  // A centre takes the source pixel it falls in, so 2.8 gives pixel 2 and (3, 3) repeats (2, 2).
  EXPECT_EQ(px(dst, 3, 3), coded(2, 2));
}

TEST_F(ImagePut, PartsAndWholeDestination) {
  Handle src = numbered(4, 3);
  Handle dst = filled(6, 6, 0, true);
  image_put_part(src, 1, 0, 2, 1, 4, 4, 5, 5);  // equal sizes: copied unscaled
  EXPECT_EQ(px(dst, 4, 4), coded(1, 0));
  EXPECT_EQ(px(dst, 5, 4), coded(2, 0));
  EXPECT_EQ(px(dst, 4, 5), coded(1, 1));
  EXPECT_EQ(px(dst, 5, 5), coded(2, 1));
  // Column 3 lies left of the destination rectangle and keeps its fill.
  EXPECT_EQ(px(dst, 3, 4), 0u);

  Handle whole = filled(8, 6, 0);
  image_put_all(src, whole);  // 4x3 over 8x6: every source pixel a 2x2 block
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(px(whole, x, y), coded(x / 2, y / 2));

  Handle part = filled(2, 2, 0);
  image_put_all_part(src, 3, 2, 2, 1, part);  // reversed both ways: a half turn
  EXPECT_EQ(px(part, 0, 0), coded(3, 2));
  EXPECT_EQ(px(part, 1, 1), coded(2, 1));
  // None of these copies raises an error.
  EXPECT_EQ(error_last(), 0);
}

TEST_F(ImagePut, ReversedCornersMirror) {
  const int W = 5, H = 3;
  struct Case {
    const char* what;
    int sx1, sy1, sx2, sy2;
    std::function<Color(int, int)> want;
  } cases[] = {
      {"left-right", W - 1, 0, 0, H - 1, [](int x, int y) { return coded(W - 1 - x, y); }},
      {"top-bottom", 0, H - 1, W - 1, 0, [](int x, int y) { return coded(x, H - 1 - y); }},
      {"half turn", W - 1, H - 1, 0, 0, [](int x, int y) { return coded(W - 1 - x, H - 1 - y); }},
      {"plain", 0, 0, W - 1, H - 1, [](int x, int y) { return coded(x, y); }},
  };
  Handle src = numbered(W, H);
  for (const Case& c : cases) {
    // Each case writes a fresh W by H destination, so no earlier case's pixels remain.
    Handle dst = image_new(W, H);
    image_put_all_part(src, c.sx1, c.sy1, c.sx2, c.sy2, dst);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_EQ(px(dst, x, y), c.want(x, y)) << c.what << " " << x << "," << y;
    image_free(dst);
  }
  // Reversed destination corners mirror too; reversed in both rectangles they cancel.
  Handle dst = filled(W, H, 0, true);
  image_put_scaled(src, W - 1, 0, 0, H - 1);
  EXPECT_EQ(px(dst, 0, 0), coded(W - 1, 0));
  // Reversing both rectangles cancels out, so the corners come back unmirrored.
  image_put_part(src, W - 1, 0, 0, H - 1, W - 1, 0, 0, H - 1);
  EXPECT_EQ(px(dst, 0, 0), coded(0, 0));
  EXPECT_EQ(px(dst, W - 1, H - 1), coded(W - 1, H - 1));
}

// Alpha 0 leaves the black destination as it was, 0x80 white over black gives 0xFF808080, and
// alpha 255 replaces the pixel.
TEST_F(ImagePut, SourceAlphaIsBlended) {
  Handle src = image_new(3, 1);
  image_pixels(src)[0] = 0x00FF0000;  // not drawn
  image_pixels(src)[1] = 0x80FFFFFF;  // half
  image_pixels(src)[2] = 0xFF00FF00;  // replaces
  Handle dst = filled(3, 1, 0xFF000000, true);
  image_put(src, 0, 0);
  EXPECT_EQ(px(dst, 0, 0), 0xFF000000u);
  EXPECT_EQ(px(dst, 1, 0), 0xFF808080u);
  EXPECT_EQ(px(dst, 2, 0), 0xFF00FF00u);
}

TEST_F(ImagePut, PaletteSourceThroughItsPaletteWithoutTheTransparentIndex) {
  Handle icon = image_new(3, 1, IMAGE_256);
  uint32_t* idx = image_pixels(icon);
  idx[0] = 0;
  idx[1] = 7;
  idx[2] = 200;
  palette_color_set(200, 0x00112233, icon);  // the top byte is ignored: drawn opaque
  Handle dst = filled(6, 2, 0xFF0000FF, true);
  // Index 0 is drawn here, so it is not the transparent index before image_clear_color names it.
  image_put(icon, 0, 0);
  EXPECT_EQ(px(dst, 0, 0), 0xFF000000u);  // index 0 of the default palette: black
  EXPECT_EQ(px(dst, 1, 0), 0xFFAAAAAAu);
  EXPECT_EQ(px(dst, 2, 0), 0xFF112233u);

  image_clear_color(0, icon);  // index 0 becomes transparent
  image_put(icon, 3, 1);
  EXPECT_EQ(px(dst, 3, 1), 0xFF0000FFu);
  EXPECT_EQ(px(dst, 4, 1), 0xFFAAAAAAu);
  EXPECT_EQ(px(dst, 5, 1), 0xFF112233u);
}

// HARDWARE_FIRST is rejected as a source, just like negative handles. With the bad destination
// -55, nothing is drawn anywhere, so dst keeps 0.
TEST_F(ImagePut, BadSourceOrDestinationRaisesInvalidHandle) {
  Handle dst = filled(2, 2, 0, true);
  Handle src = filled(2, 2, 0xFFFFFFFF);
  for (Handle bad : {-1, -77, HARDWARE_FIRST}) {
    error_log_clear();
    image_put(bad, 0, 0);
    EXPECT_EQ(error_last(), ERR_INVALID_HANDLE) << bad;
  }
  error_log_clear();
  image_put(src, 0, 0, -55);
  EXPECT_EQ(error_last(), ERR_INVALID_HANDLE);
  EXPECT_EQ(px(dst, 0, 0), 0u);
}

TEST_F(ImagePut, OntoItselfReadsThePixelsAsTheyWere) {
  Handle img = numbered(4, 1);
  // Shifted right by one onto itself, each pixel must get its old left neighbour. Reading pixels
  // already written would make every pixel from 1 on coded(0, 0).
  image_put(img, 1, 0, img);
  EXPECT_EQ(px(img, 0, 0), coded(0, 0));
  EXPECT_EQ(px(img, 1, 0), coded(0, 0));
  EXPECT_EQ(px(img, 2, 0), coded(1, 0));
  EXPECT_EQ(px(img, 3, 0), coded(2, 0));
}

TEST_F(ImagePut, HandleZeroIsTheScreen) {
  Handle screen = numbered(4, 4);
  screen_set(screen);
  Handle dst = filled(4, 4, 0);
  // Handle 0 as the source reads the image currently set as the screen.
  image_put(0, 0, 0, dst);
  EXPECT_EQ(px(dst, 3, 2), coded(3, 2));
  EXPECT_EQ(error_last(), 0);
}

TEST_F(ImagePut, OneTranslucentPixelAnywhereInALongRowIsBlended) {
  const int W = 21;
  // The alpha-0 pixel is placed at each end of the row and on either side of 8 and 16. Only that
  // one pixel may keep the destination's colour; every other pixel is copied.
  for (int k : {0, 3, 7, 8, 15, 16, 19, 20}) {
    Handle src = numbered(W, 2);
    image_pixels(src)[W + k] = 0x00FFFFFF;  // row 1, pixel k: not drawn
    Handle dst = filled(W, 2, 0xFF0000FF);
    image_put(src, 0, 0, dst);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < W; ++x)
        ASSERT_EQ(px(dst, x, y), y == 1 && x == k ? 0xFF0000FFu : coded(x, y)) << k << ": " << x;
    image_free(src);
    image_free(dst);
  }
}
