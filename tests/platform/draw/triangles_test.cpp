// The 2-D textured triangle, checked against the texture-rotation examples, and the 3-D queue.
#include <cmath>

#include "tests/platform/image_fixture.h"

namespace {

// The editor's texture turn: two triangles from the texture's pixel corners onto the
// turned corners, each rounded half-even, on a cleared canvas of the texture's size.
Handle rotate(Handle texture, float angle) {
  int W = image_width(texture), H = image_height(texture);
  Handle keep = dest_get();
  Handle canvas = image_new(W, H);
  dest_set(canvas);
  dest_clear(0x00000000);
  dest_set(keep);
  float cx = W * 0.5f, cy = H * 0.5f;
  int16_t hw = static_cast<int16_t>(W / 2), hh = static_cast<int16_t>(H / 2);
  int16_t corner[4][2] = {{int16_t(-hw), int16_t(-hh)}, {int16_t(-hw), hh}, {hw, hh}, {hw, int16_t(-hh)}};
  float s = static_cast<float>(std::sin(angle / 57.2957795131));
  float c = static_cast<float>(std::cos(angle / 57.2957795131));
  double p[4][2];
  for (int i = 0; i < 4; ++i) {
    float px = corner[i][0], py = corner[i][1];
    p[i][0] = std::nearbyint(px * c + py * s + cx);
    p[i][1] = std::nearbyint(py * c - px * s + cy);
  }
  triangle_map(texture, 0, 0, 0, H - 1, W - 1, H - 1, p[0][0], p[0][1], p[1][0], p[1][1], p[2][0],
               p[2][1], canvas);
  triangle_map(texture, 0, 0, W - 1, 0, W - 1, H - 1, p[0][0], p[0][1], p[3][0], p[3][1], p[2][0],
               p[2][1], canvas);
  return canvas;
}

int nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

class Triangles : public ImageTest {};

TEST_F(Triangles, OddWidthAtAngleZeroCopiesOneToOne) {
  Handle tex = numbered(65, 33);
  Handle out = rotate(tex, 0);
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 65; ++x) ASSERT_EQ(px(out, x, y), coded(x, y)) << x << "," << y;
}

TEST_F(Triangles, EvenWidthAtAngleZeroSpreadsTheColumnsOverOneMore) {
  const int W = 64, H = 64;
  Handle tex = numbered(W, H);
  Handle out = rotate(tex, 0);
  // Corners at 0 and W: destination column d shows source column d * (W-1) / W, nearest;
  // column W, which would show the last source column, lies outside the canvas.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Color want = coded(nearest(x * (W - 1) / double(W)), nearest(y * (H - 1) / double(H)));
      ASSERT_EQ(px(out, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(px(out, 0, 0), coded(0, 0));
  EXPECT_EQ(px(out, W - 1, H - 1), coded(W - 2, H - 2));
}

TEST_F(Triangles, QuarterTurnOf64By64) {
  const int W = 64;
  Handle tex = numbered(W, W);
  Handle out = rotate(tex, 90);
  // Corners: P0 (0, 64), P1 (64, 64), P2 (64, 0), P3 (0, 0): the texture's top edge lies
  // along the left edge, its top-left corner at the bottom left, every pixel covered.
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      Color want = coded(nearest((W - y) * (W - 1) / double(W)), nearest(x * (W - 1) / double(W)));
      ASSERT_EQ(px(out, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(px(out, 0, W - 1), coded(1, 0));   // next to the top-left corner, at (0, 64)
  EXPECT_EQ(px(out, 0, 0), coded(W - 1, 0));   // the top-right corner at the top left
  EXPECT_EQ(px(out, W - 1, 0), coded(W - 1, W - 2));
}

TEST_F(Triangles, EighthTurnLeavesTheCanvasCornersTransparent) {
  Handle tex = filled(32, 32, 0xFF336699);
  Handle out = rotate(tex, 45);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(px(out, x, y), 0u);
  EXPECT_EQ(px(out, 16, 16), 0xFF336699u);
  EXPECT_EQ(px(out, 16, 0), 0xFF336699u);  // the turned picture's corners reach past the edges
  EXPECT_EQ(px(out, 0, 16), 0xFF336699u);
}

TEST_F(Triangles, QuarterTurnOfAWideTextureKeepsItsCanvas) {
  Handle tex = filled(40, 20, 0xFF00FF00);
  Handle out = rotate(tex, 90);
  EXPECT_EQ(image_width(out), 40);
  EXPECT_EQ(image_height(out), 20);
  // The turned picture is 20 wide and 40 high about the centre: columns 10 to 30 covered.
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(px(out, 9, y), 0u);
    EXPECT_EQ(px(out, 10, y), 0xFF00FF00u);
    EXPECT_EQ(px(out, 29, y), 0xFF00FF00u);
    EXPECT_EQ(px(out, 31, y), 0u);
  }
}

TEST_F(Triangles, NoCullingBlendedAndClipped) {
  Handle tex = image_new(2, 1);
  image_pixels(tex)[0] = 0xFFFFFF00;
  image_pixels(tex)[1] = 0x00FFFFFF;  // alpha 0: not drawn
  Handle dst = filled(10, 10, 0xFF000000, true);
  // Clockwise and counter-clockwise alike; a corner far outside the image is clipped.
  triangle_map(tex, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 4);
  triangle_map(tex, 0, 0, 0, 0, 0, 0, 9, 9, 9, 5, 5, 9);
  triangle_map(tex, 1, 0, 1, 0, 1, 0, 0, 0, 9, 0, 0, 9);
  triangle_map(tex, 0, 0, 0, 0, 0, 0, 8, 0, 1e6, 0, 8, 1e6);
  EXPECT_EQ(px(dst, 0, 0), 0xFFFFFF00u);
  EXPECT_EQ(px(dst, 4, 0), 0xFFFFFF00u);
  EXPECT_EQ(px(dst, 0, 4), 0xFFFFFF00u);
  EXPECT_EQ(px(dst, 3, 3), 0xFF000000u);
  EXPECT_EQ(px(dst, 9, 9), 0xFFFFFF00u);
  EXPECT_EQ(px(dst, 7, 7), 0xFFFFFF00u);
  EXPECT_EQ(px(dst, 9, 4), 0xFFFFFF00u);  // from the far-out triangle
  EXPECT_EQ(px(dst, 6, 6), 0xFF000000u);

  Handle half = image_new(1, 1);
  image_pixels(half)[0] = 0x80FFFFFF;
  triangle_map(half, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3);  // no inside: nothing
  EXPECT_EQ(px(dst, 3, 3), 0xFF000000u);
  triangle_map(half, 0, 0, 0, 0, 0, 0, 2, 2, 4, 2, 2, 4);
  EXPECT_EQ(px(dst, 3, 3), 0xFF808080u);
  EXPECT_EQ(error_last(), 0);
}

TEST_F(Triangles, BadHandlesRaiseInvalidHandle) {
  filled(4, 4, 0, true);
  triangle_map(-1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1);
  EXPECT_EQ(error_last(), ERR_INVALID_HANDLE);
}

TEST_F(Triangles, ThreeDimensionalTrianglesAreQueuedForAHardwareImage) {
  Handle soft = filled(8, 4, 0xFFFFFFFF);
  Handle hw = image_copy(soft, IMAGE_HARDWARE);
  triangle3d_queue().clear();
  triangle_map_3d(hw, 0, 4, 8, 4, 0, 0, -1, -1, -5, 1, -1, -5, -1, 1, -5.5);
  ASSERT_EQ(triangle3d_queue().size(), 1u);
  const Triangle3D& t = triangle3d_queue()[0];
  EXPECT_EQ(t.image, hw);
  EXPECT_EQ(t.s[1][0], 8.0f);
  EXPECT_EQ(t.s[1][1], 4.0f);
  EXPECT_EQ(t.v[2][1], 1.0f);
  EXPECT_EQ(t.v[2][2], -5.5f);

  for (Handle bad : {soft, Handle(-1), Handle(0), HARDWARE_LAST}) {
    error_log_clear();
    triangle_map_3d(bad, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(error_last(), ERR_INVALID_HANDLE) << bad;
  }
  EXPECT_EQ(triangle3d_queue().size(), 1u);
  images_reset();
  EXPECT_TRUE(triangle3d_queue().empty());
}
