// What hardware images take of the image budget in the window: their pixels, and OpenGL's
// texture with its mipmaps once it is made. Prints the bytes held beyond the start with a square
// and an odd-sized image made but not drawn yet, then with both drawn, after the square one is
// freed (and a frame drawn without it), and after both are.
#include <cinttypes>
#include <cstdio>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

Handle hardware(int width, int height) {
  const Handle image = image_new(width, height);
  const Handle copy = image_copy(image, IMAGE_HARDWARE);
  image_free(image);
  return copy;
}

void draw(Handle image) {
  triangle_map_3d(image, 0, 0, 8, 0, 0, 8, -1, -1, -2, 1, -1, -2, 0, 1, -2);
}

void report(int64_t start) {
  std::printf("held %" PRId64 "\n", image_bytes_held() - start);
  std::fflush(stdout);
}

}  // namespace

int main(int, char** argv) {
  platform_start(1, argv, BACKEND_WINDOW);
  screen_set(image_new(320, 240));
  display_order_set();
  const int64_t start = image_bytes_held();
  const Handle square = hardware(64, 64), odd = hardware(100, 30);
  report(start);
  draw(square);
  draw(odd);
  frame_display();
  report(start);
  image_free(square);
  draw(odd);
  frame_display();
  report(start);
  image_free(odd);
  frame_display();
  report(start);
  return 0;
}
