// Writes a map of large textures for measuring the viewer (tools/viewer_textures.sh): COUNT
// textures of SIDE by SIDE pixels of noise (so that no file compresses to nothing), stored as
// PNGs at the fastest compression, on the 40 walls around an 11 by 11 floor. The viewer starts
// in its middle cell, so a whole turn there shows every wall, each texture on one at least.
//   texturemap PATH COUNT SIDE
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mapfile/mapfile.h"
#include "platform/platform.h"

namespace {

constexpr int Grid = 11;

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// An RGB PNG of noise, different for each seed.
std::vector<uint8_t> NoisePng(int side, unsigned seed) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::exit(1);
  png_set_write_fn(png, &out, Append, Flush);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::mt19937 random(seed);
  std::vector<uint8_t> row(size_t(side) * 3);
  for (int y = 0; y < side; ++y) {
    for (size_t i = 0; i < row.size(); i += 4) {
      const uint32_t r = random();
      for (size_t k = 0; k < 4 && i + k < row.size(); ++k) row[i + k] = uint8_t(r >> (8 * k));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: texturemap PATH COUNT SIDE\n");
    return 2;
  }
  platform_start(1, argv, BACKEND_HEADLESS);
  const int count = std::atoi(argv[2]), side = std::atoi(argv[3]);
  if (count < 1 || side < 1) return 2;
  std::vector<MapTextureData> textures;
  for (int n = 1; n <= count; ++n)
    textures.push_back({"noise" + std::to_string(n) + ".png", NoisePng(side, unsigned(n))});
  std::vector<int32_t> wall(Grid * Grid, -1), none(Grid * Grid, -1);
  int next = 0;
  for (int y = 0; y < Grid; ++y)
    for (int x = 0; x < Grid; ++x)
      if (x == 0 || y == 0 || x == Grid - 1 || y == Grid - 1) wall[size_t(y * Grid + x)] = 1 + next++ % count;
  return MapFileWrite(argv[1], textures, count, Grid, Grid, wall.data(), none.data(), none.data()) ? 0 : 1;
}
