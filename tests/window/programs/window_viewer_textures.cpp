// The viewer's loader in a real window with textures far larger than the screen: a map of four
// 4096 by 4096 pictures on four walls, written into a folder of its own, loaded on a screen of the display's
// size. Prints the size each wall's texture is kept at ("blank" for none), the bytes held
// beyond the start before any is drawn and after each is drawn once (OpenGL's textures made),
// and the errors raised; then removes its folder.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mapfile/mapfile.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace {

constexpr int Count = 4, Side = 4096;

// A picture of smooth bands, different for each texture, as PNG bytes.
std::vector<uint8_t> PictureBytes(int n) {
  const Handle image = image_new(Side, Side);
  uint32_t* p = image_pixels(image);
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x)
      p[size_t(y) * Side + x] = 0xFF000000u | uint32_t(n * 60) << 16 | uint32_t(x / 16) << 8 | uint32_t(y / 16);
  image_save("picture.png", image, 0, 0, Side - 1, Side - 1);
  image_free(image);
  std::ifstream in("picture.png", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One wall for each texture, each standing alone, so that each has faces.
bool WriteMap() {
  constexpr int Width = 2 * Count - 1;
  std::vector<MapTextureData> textures;
  std::vector<int32_t> wall(Width, -1), none(Width, -1);
  for (int n = 1; n <= Count; ++n) {
    textures.push_back({"t" + std::to_string(n) + ".png", PictureBytes(n)});
    wall[size_t(2 * (n - 1))] = n;
  }
  return MapFileWrite("m.map", textures, Count, Width, 1, wall.data(), none.data(), none.data());
}

void ReportHeld(const char* when, int64_t start) {
  std::printf("%s %" PRId64 "\n", when, image_bytes_held() - start);
}

}  // namespace

int main(int, char** argv) {
  char folder[] = "/tmp/window_viewer_textures_XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return 1;
  platform_start(1, argv, BACKEND_WINDOW);
  ViewerReset();
  screen_set(image_new(desktop_width(), desktop_height()));
  display_order_set();
  const bool written = WriteMap();
  const int64_t start = image_bytes_held();
  if (written) LoadWorld("m.map");
  for (int c = 1; c <= array_ubound(CellTable); ++c) {
    const Handle image = VertexTable(CellTable(c).FirstVertex).Image;
    if (image == 0)
      std::printf("blank\n");
    else
      std::printf("kept %d %d\n", image_width(image), image_height(image));
  }
  ReportHeld("held", start);
  for (int c = 1; c <= array_ubound(CellTable); ++c)
    triangle_map_3d(VertexTable(CellTable(c).FirstVertex).Image, 0, 0, 8, 0, 0, 8, -1, -1, -2, 1,
                    -1, -2, 0, 1, -2);
  frame_display();
  ReportHeld("drawn", start);
  std::printf("errors %zu\n", error_log().size());
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
