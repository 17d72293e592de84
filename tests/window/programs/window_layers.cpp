// The viewer's way of presenting: full screen at the desktop's size, 3-D textured
// triangles under a 2-D screen that is transparent but for a bar and a small box.
// Presents until "q" is typed; "ready" once the first frames are out.
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/platform.h"

namespace {

int W, H;

// A point on the screen (in normalised device coordinates) at a depth in front of the eye,
// under the conventions of the 3-D layer.
struct P {
  double x, y, z;
};
P at(double ndc_x, double ndc_y, double depth) {
  double tan_half = std::tan((W > H ? 90.0 * H / W : 90.0) * M_PI / 360.0);
  return {ndc_x * depth * tan_half * W / H, ndc_y * depth * tan_half, -depth};
}

Handle solid(Color c) {
  Handle img = image_new(8, 8);
  dest_set(img);
  dest_clear(c);
  dest_set(0);
  Handle hw = image_copy(img, IMAGE_HARDWARE);
  image_free(img);
  return hw;
}

// 64 by 64 in four quadrants: blue, transparent (alpha 0), yellow, green.
Handle quadrants() {
  Handle img = image_new(64, 64);
  dest_set(img);
  box_fill(0, 0, 31, 31, rgb_pack(0, 0, 255));
  box_fill(0, 32, 31, 63, rgb_pack(255, 255, 0));
  box_fill(32, 32, 63, 63, rgb_pack(0, 255, 0));
  dest_set(0);
  Handle hw = image_copy(img, IMAGE_HARDWARE);
  image_free(img);
  return hw;
}

void tri(Handle img, double sx1, double sy1, double sx2, double sy2, double sx3, double sy3, P a,
         P b, P c) {
  triangle_map_3d(img, sx1, sy1, sx2, sy2, sx3, sy3, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

void scene(Handle quad, Handle red, Handle green, Handle white) {
  // Near quad, left half: its corners bottom-left, bottom-right, top-left, top-right.
  P bl{-2, -1, -3}, br{0, -1, -3}, tl{-2, 1, -3}, tr{0, 1, -3};
  tri(quad, 0, 64, 64, 64, 0, 0, bl, br, tl);
  tri(quad, 64, 64, 0, 0, 64, 0, br, tl, tr);
  // Drawn after the quad and behind it: seen through the quad's transparent quadrant.
  P fbl{-2, 0, -6}, fbr{0, 0, -6}, ftl{-2, 2.5, -6}, ftr{0, 2.5, -6};
  tri(white, 0, 8, 8, 8, 0, 0, fbl, fbr, ftl);
  tri(white, 8, 8, 0, 0, 8, 0, fbr, ftl, ftr);
  // Two crossing triangles over the same part of the screen: red is nearer on the left,
  // green on the right; green comes second.
  tri(red, 0, 0, 8, 0, 4, 8, at(0.1, 0.6, 2), at(0.9, 0.6, 4), at(0.5, -0.6, 3));
  tri(green, 0, 0, 8, 0, 4, 8, at(0.1, 0.6, 4), at(0.9, 0.6, 2), at(0.5, -0.6, 3));
  // A vertex that is not a number: the triangle is left out.
  double nan = std::numeric_limits<double>::quiet_NaN();
  tri(white, 0, 0, 8, 0, 4, 8, P{-100, -100, -1}, P{100, -100, -1}, P{nan, 100, -1});
}

}  // namespace

int main(int, char** argv) {
  platform_start(1, argv, BACKEND_WINDOW);
  W = desktop_width();
  H = desktop_height();
  Handle screen = image_new(W, H);
  screen_set(screen);
  fullscreen_set();
  display_order_set();
  mouse_hide();
  box_fill(0, H, W, H - 100, rgb_pack(50, 50, 0));
  box_fill(140, 520, 180, 560, rgb_pack(255, 0, 255));
  Handle quad = quadrants();
  Handle red = solid(rgb_pack(255, 0, 0));
  Handle green = solid(rgb_pack(0, 255, 0));
  Handle white = solid(rgb_pack(255, 255, 255));
  for (long frame = 0;; ++frame) {
    scene(quad, red, green, white);
    frame_display();
    if (frame == 3) {
      std::printf("ready %d %d\n", W, H);
      std::fflush(stdout);
    }
    if (key_read() == "q") break;
  }
  return 0;
}
