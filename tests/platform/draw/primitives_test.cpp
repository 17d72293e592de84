// Boxes, lines, points and clearing: corners, rounding, clipping and blending.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "tests/platform/image_fixture.h"

namespace {

constexpr Color RED = 0xFFFF0000;

// Each case has two corners in any order, given as doubles, and the pixel rectangle they should
// cover once each coordinate is rounded half to even and clipped to the 10 by 8 image.
struct BoxCase {
  const char* what;
  double x1, y1, x2, y2;
  int left, top, right, bottom;  // expected covered pixels; left > right for none
};

// Worked examples: "halves to even" rounds 0.5, 1.5, 2.5, 2.5 to 0, 2, 2, 2; "nearest" rounds 1.4,
// 0.6, 3.6, 1.49 to 1, 1, 4, 1. Clipping brings right and bottom down to 9 and 7. The two cases
// that miss the image use left 1 and right 0, so no pixel counts as inside.
const BoxCase box_cases[] = {
    {"in order", 1, 1, 3, 2, 1, 1, 3, 2},
    {"reversed", 3, 2, 1, 1, 1, 1, 3, 2},
    {"mixed order", 3, 1, 1, 2, 1, 1, 3, 2},
    {"halves to even", 0.5, 1.5, 2.5, 2.5, 0, 2, 2, 2},
    {"nearest", 1.4, 0.6, 3.6, 1.49, 1, 1, 4, 1},
    {"negative halves", -0.5, -1.5, 1, 1, 0, 0, 1, 1},
    {"clipped top-left", -5, -5, 2, 1, 0, 0, 2, 1},
    {"clipped bottom-right", 8, 6, 20, 20, 8, 6, 9, 7},
    {"single pixel", 4, 4, 4, 4, 4, 4, 4, 4},
    {"far away everywhere", -1e12, -1e12, 1e12, 1e12, 0, 0, 9, 7},
    {"right of the image", 10, 0, 15, 3, 1, 0, 0, -1},
    {"above the image", 0, -3, 9, -1, 1, 0, 0, -1},
};

// Bounds are inclusive on all four sides. Any case with left greater than right is false for every
// pixel.
bool inside(const BoxCase& c, int x, int y) {
  return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
}
// For a rectangle one row or one column thick, every inside pixel is also a border pixel.
bool on_border(const BoxCase& c, int x, int y) {
  return inside(c, x, y) && (x == c.left || x == c.right || y == c.top || y == c.bottom);
}

}  // namespace

class Boxes : public ImageTest {};

// A fresh image for each case means a pixel left over from an earlier case cannot hide a wrong
// result.
TEST_F(Boxes, FillCoversCornersInAnyOrderRoundedAndClipped) {
  for (const BoxCase& c : box_cases) {
    Handle img = filled(10, 8, 0, true);
    box_fill(c.x1, c.y1, c.x2, c.y2, RED);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(px(img, x, y), inside(c, x, y) ? RED : 0u) << c.what << " at " << x << "," << y;
    image_free(img);
  }
  // Corners a trillion pixels away and boxes wholly outside the image are clipped quietly, with no
  // error raised.
  EXPECT_EQ(error_last(), 0);
}

// An outline uses the same rounding and corner ordering as a fill, and draws only the border ring.
// A box one pixel thick collapses to a single line.
TEST_F(Boxes, OutlineIsTheBorderOfTheSameRectangle) {
  const BoxCase outline_cases[] = {
      {"box", 1, 1, 5, 4, 1, 1, 5, 4},
      {"reversed", 5, 4, 1, 1, 1, 1, 5, 4},
      {"one row", 6, 2, 1, 2, 1, 2, 6, 2},
      {"one column", 3, 0, 3, 6, 3, 0, 3, 6},
      {"two rows", 1, 3, 4, 4, 1, 3, 4, 4},
  };
  for (const BoxCase& c : outline_cases) {
    Handle img = filled(10, 8, 0, true);
    box_draw(c.x1, c.y1, c.x2, c.y2, RED);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(px(img, x, y), on_border(c, x, y) ? RED : 0u) << c.what << " at " << x << "," << y;
    image_free(img);
  }
}

TEST_F(Boxes, OutlineClippedKeepsOnlyTheSidesInside) {
  Handle img = filled(10, 8, 0, true);
  box_draw(-2, -2, 3, 3, RED);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      // The box runs from -2 to 3, so its left and top sides lie off the image. Only the column x
      // 3 and the row y 3, each from 0 to 3, remain.
      bool side = (x == 3 && y <= 3) || (y == 3 && x <= 3);
      ASSERT_EQ(px(img, x, y), side ? RED : 0u) << x << "," << y;
    }
}

// The corners are shared by two sides. If a corner were blended twice it would show a second grey,
// so a set holding one value proves each pixel was blended exactly once.
TEST_F(Boxes, TranslucentOutlineBlendsEveryPixelOnce) {
  Handle img = filled(8, 8, 0xFF000000, true);
  box_draw(1, 1, 6, 6, 0x80FFFFFF);
  std::set<Color> border;
  for (int y = 1; y <= 6; ++y)
    for (int x = 1; x <= 6; ++x)
      if (x == 1 || x == 6 || y == 1 || y == 6) border.insert(px(img, x, y));
  EXPECT_EQ(border, std::set<Color>{0xFF808080});
}

// Worked blend: half white over black gives 255 * 128 / 255 = 128 (0x80) per channel. Half black
// over white gives 255 * 127 / 255 = 127 (0x7F).
TEST_F(Boxes, AlphaZeroNothingFullReplacesBetweenBlends) {
  struct Case {
    Color under, color, want;
  } cases[] = {
      {0xFF123456, 0x00FFFFFF, 0xFF123456},  // alpha 0: untouched
      {0x00000000, 0x00FF0000, 0x00000000},
      {0x40123456, 0xFF00FF00, 0xFF00FF00},  // 255 replaces, alpha too
      {0xFF000000, 0x80FFFFFF, 0xFF808080},  // half white over black
      {0xFFFFFFFF, 0x80000000, 0xFF7F7F7F},
      {0x00000000, 0x80FF0000, 0x80800000},  // over transparent: alpha builds up
  };
  for (const Case& c : cases) {
    Handle img = filled(3, 3, c.under, true);
    box_fill(0, 0, 2, 2, c.color);
    EXPECT_EQ(px(img, 1, 1), c.want) << std::hex << c.under << " under " << c.color;
    image_free(img);
  }
}

// The corners are inclusive, so column 4 belongs to both boxes and receives the translucent colour
// twice. Columns 0 and 9 receive it once.
TEST_F(Boxes, NeighbouringTranslucentBoxesBlendTheirSharedEdgeTwice) {
  Handle img = filled(10, 3, 0xFF000000, true);
  box_fill(0, 0, 4, 2, 0x80FFFFFF);
  box_fill(4, 0, 9, 2, 0x80FFFFFF);
  Color once = px(img, 0, 1), twice = px(img, 4, 1);
  EXPECT_EQ(once, 0xFF808080u);
  EXPECT_EQ(px(img, 9, 1), once);
  EXPECT_EQ(twice, blend_pixel(once, 0x80FFFFFF));
  EXPECT_NE(twice, once);
}

// Every call here leaves out the colour, so each takes the destination's foreground. The outline
// from 3 to 5 leaves its inner pixel (4, 4) untouched.
TEST_F(Boxes, NoColourGivenUsesTheDestinationsForeground) {
  Handle img = filled(6, 6, 0, true);
  color_set(0xFF00FF00, 0xFF0000FF);
  box_fill(0, 0, 1, 1);
  box_draw(3, 3, 5, 5);
  pixel_set(2, 2);
  line_draw(0, 5, 1, 5);
  EXPECT_EQ(px(img, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(px(img, 3, 5), 0xFF00FF00u);
  EXPECT_EQ(px(img, 2, 2), 0xFF00FF00u);
  EXPECT_EQ(px(img, 1, 5), 0xFF00FF00u);
  EXPECT_EQ(px(img, 4, 4), 0u);
  // Colours belong to the image: another destination keeps its own.
  Handle other = filled(2, 2, 0, true);
  // The image just made is now the destination, and it starts with a white foreground and a black
  // background.
  EXPECT_EQ(color_foreground_get(), 0xFFFFFFFFu);
  EXPECT_EQ(color_background_get(), 0xFF000000u);
  color_set_background(0xFF111111);
  dest_set(img);
  EXPECT_EQ(color_foreground_get(), 0xFF00FF00u);
  EXPECT_EQ(color_background_get(), 0xFF0000FFu);
  color_set_foreground(0xFF222222);
  EXPECT_EQ(color_foreground_get(), 0xFF222222u);
  dest_set(other);
  // The background set on this image before switching to another destination is still there when
  // it becomes the destination again.
  EXPECT_EQ(color_background_get(), 0xFF111111u);
}

class Lines : public ImageTest {};

// A line covers one pixel per step along its longer axis, end points included, clipped to the
// image. Worked: "single point" rounds 4.4, 3.6 and 3.5, 4.4 to (4, 4) for both ends, so one
// pixel. The clipped diagonal keeps (0, 0), (1, 1) and (2, 2).
TEST_F(Lines, EndPointsIncludedOnePixelPerStepAndClipped) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    int pixels;                           // drawn pixels
    std::pair<int, int> must[2];          // pixels that must be drawn
  } cases[] = {
      {"horizontal", 1, 1, 5, 1, 5, {{1, 1}, {5, 1}}},
      {"vertical upwards", 2, 6, 2, 0, 7, {{2, 6}, {2, 0}}},
      {"diagonal", 0, 0, 3, 3, 4, {{0, 0}, {3, 3}}},
      {"steep", 0, 0, 2, 5, 6, {{0, 0}, {2, 5}}},
      {"shallow reversed", 9, 7, 0, 4, 10, {{9, 7}, {0, 4}}},
      {"single point", 4.4, 3.6, 3.5, 4.4, 1, {{4, 4}, {4, 4}}},
      {"through from far away", -1e9, 3, 1e9, 3, 10, {{0, 3}, {9, 3}}},
      {"clipped diagonal", -2, -2, 2, 2, 3, {{0, 0}, {2, 2}}},
  };
  for (const Case& c : cases) {
    Handle img = filled(10, 8, 0, true);
    line_draw(c.x1, c.y1, c.x2, c.y2, RED);
    int count = 0;
    // This walks all 80 pixels of the 10 by 8 buffer directly, so a stray pixel anywhere is
    // counted.
    for (int i = 0; i < 80; ++i) count += image_pixels(img)[i] == RED;
    EXPECT_EQ(count, c.pixels) << c.what;
    for (auto [x, y] : c.must) EXPECT_EQ(px(img, x, y), RED) << c.what << " " << x << "," << y;
    image_free(img);
  }
}

// From (1, 0) to (4, 9) the line rises by 9 while it moves across by only 3. Each of the 10 rows
// must therefore hold exactly one pixel.
TEST_F(Lines, SteepLineHasOnePixelInEveryRow) {
  Handle img = filled(10, 10, 0, true);
  line_draw(1, 0, 4, 9, RED);
  for (int y = 0; y < 10; ++y) {
    int in_row = 0;
    for (int x = 0; x < 10; ++x) in_row += px(img, x, y) == RED;
    EXPECT_EQ(in_row, 1) << "row " << y;
  }
}

class Points : public ImageTest {};

TEST_F(Points, PixelSetBlendsClipsAndWritesIndicesOn256Colours) {
  Handle img = filled(4, 4, 0, true);
  pixel_set(1, 1, 0x00FFFFFF);  // alpha 0 leaves a transparent pixel at 0
  // The point (2.5, 1.5) rounds half to even to (2, 2), buffer index 10. (-1, 0) and (4, 0) fall
  // just outside the 4-wide image.
  pixel_set(2.5, 1.5, 0xFF0000FF);
  pixel_set(-1, 0, RED);
  pixel_set(4, 0, RED);
  EXPECT_EQ(px(img, 1, 1), 0u);
  EXPECT_EQ(px(img, 2, 2), 0xFF0000FFu);
  for (int i = 0; i < 16; ++i) {
    if (i != 2 * 4 + 2) {
      EXPECT_EQ(image_pixels(img)[i], 0u);
    }
  }

  Handle pal = image_new(2, 1, IMAGE_256);
  dest_set(pal);
  // On a 256-colour page the colour argument is written as the index itself.
  pixel_set(1, 0, 9);
  EXPECT_EQ(image_pixels(pal)[1], 9u);
  EXPECT_EQ(pixel_get(pal, 1, 0), 0xFF5555FFu);  // index 9 of the default palette
}

TEST_F(Points, DestClearFillsEverythingAndHomesTheCursor) {
  Handle img = filled(5, 3, 0xFF123456, true);
  image_get(img)->cursor_x = 24;
  image_get(img)->cursor_y = 32;
  // A clear also moves the image's cursor back to (0, 0).
  dest_clear(0x00000000);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(image_pixels(img)[i], 0u);
  EXPECT_EQ(image_get(img)->cursor_x, 0);
  EXPECT_EQ(image_get(img)->cursor_y, 0);
  dest_clear(0x5AFF0000);  // a clear replaces, it does not blend
  EXPECT_EQ(px(img, 4, 2), 0x5AFF0000u);
}

// One pixel, one long row, one column, odd sizes, a whole screen; 256-colour pages keep
// only the index.
TEST_F(Points, DestClearReachesEveryPixelOfEverySize) {
  struct Size {
    int width, height, mode;
  } sizes[] = {{1, 1, IMAGE_32},   {1025, 1, IMAGE_32},   {1, 37, IMAGE_32},
               {33, 37, IMAGE_32}, {1024, 768, IMAGE_32}, {33, 37, IMAGE_256}};
  for (const Size& size : sizes) {
    Handle img = image_new(size.width, size.height, size.mode);
    dest_set(img);
    dest_clear(0xFF123456);
    // A 256-colour page keeps only the low byte of the clear colour.
    uint32_t expected = size.mode == IMAGE_256 ? 0x56 : 0xFF123456;
    const uint32_t* pixels = image_pixels(img);
    // The sizes are widened before multiplying, and the count covers every pixel, up to 1024 *
    // 768.
    size_t count = size_t(size.width) * size_t(size.height);
    EXPECT_EQ(std::count(pixels, pixels + count, expected), std::ptrdiff_t(count))
        << size.width << "x" << size.height;
    image_free(img);
  }
}

TEST(Colours, PackingAndClamping) {
  EXPECT_EQ(color_rgb(255, 128, 0), 0xFFFF8000u);
  // Each channel is clamped to 0..255 and rounded half to even, so 12.5 becomes 12 (0x0C). A NaN
  // gives 0, 1e300 gives 255, and 0.5 gives 0. Alpha is always 0xFF.
  EXPECT_EQ(color_rgb(300, -20, 12.5), 0xFFFF000Cu);
  EXPECT_EQ(color_rgb(std::numeric_limits<double>::quiet_NaN(), 1e300, 0.5), 0xFF00FF00u);
  EXPECT_EQ(rgb_pack(50, 50, 0), 0xFF323200u);
  // argb_pack puts its last argument, alpha, into the top byte.
  EXPECT_EQ(argb_pack(255, 0, 0, 90), 0x5AFF0000u);  // (red, green, blue, alpha)
  EXPECT_EQ(argb_pack(1, 2, 3, 4), 0x04010203u);
}
