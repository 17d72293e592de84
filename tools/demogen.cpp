// Draws the demo textures and writes the viewer's two demo maps with the editor's own
// SaveMap, into the runnable folder given on the command line:
//   textures/  bricks.png, tiles.png (PNG), stone.jpg, metal.jpg (JPEG), planks.bmp (BMP)
//   map/       b003.map (rooms and corridors), demo000.map (a grid of rooms)
// Both maps leave the start cell (5, 5) open with walls ahead of it, toward lower rows.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

constexpr int Size = 64;

struct Rgb {
  int r, g, b;
};

using Picture = std::vector<Rgb>;  // Size x Size, rows top to bottom

// A fixed integer hash: the same noise on every build.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Noise from -amount to +amount.
int Noise(int x, int y, uint32_t seed, int amount) {
  return static_cast<int>(Hash(uint32_t(x), uint32_t(y), seed) % uint32_t(2 * amount + 1)) - amount;
}

Rgb Shade(Rgb c, int d) {
  auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return {clamp(c.r + d), clamp(c.g + d), clamp(c.b + d)};
}

Picture Bricks() {
  Picture p(Size * Size);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      const int row = y / 16, shifted = (x + (row % 2) * 16) % Size, brick = shifted / 32;
      const bool mortar = y % 16 < 2 || shifted % 32 < 2;
      const Rgb base = mortar ? Rgb{178, 172, 160}
                              : Shade({150, 62, 44}, Noise(brick, row, 1, 18));
      p[y * Size + x] = Shade(base, Noise(x, y, 2, 10));
    }
  return p;
}

Picture Stone() {
  Picture p(Size * Size);
  const int row_tops[] = {0, 20, 43, 64};
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      int row = 0;
      while (y >= row_tops[row + 1]) ++row;
      const int width = 18 + row * 5, shifted = (x + row * 11) % Size, block = shifted / width;
      const bool seam = y - row_tops[row] < 2 || shifted % width < 2;
      const Rgb base = seam ? Rgb{60, 60, 58} : Shade({122, 120, 114}, Noise(block, row, 3, 16));
      p[y * Size + x] = Shade(base, Noise(x, y, 4, 14));
    }
  return p;
}

Picture Planks() {
  Picture p(Size * Size);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      const int plank = x / 16;
      const bool gap = x % 16 == 0;
      const int grain = int(10 * std::sin((x % 16) * 0.9 + y * 0.15 + plank * 2.0));
      const Rgb base = gap ? Rgb{52, 34, 20} : Shade({146, 98, 56}, Noise(plank, 0, 5, 20) + grain);
      p[y * Size + x] = Shade(base, Noise(x, y, 6, 6));
    }
  return p;
}

Picture Tiles() {
  Picture p(Size * Size);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      const bool grout = x % 16 == 0 || y % 16 == 0;
      const bool dark = (x / 16 + y / 16) % 2 != 0;
      const Rgb base = grout ? Rgb{96, 96, 96} : dark ? Rgb{176, 82, 52} : Rgb{226, 214, 186};
      p[y * Size + x] = Shade(base, Noise(x, y, 7, 5));
    }
  return p;
}

Picture Metal() {
  Picture p(Size * Size);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      const bool edge = x % 32 == 0 || y % 32 == 0;
      const int rx = x % 32 - 5, ry = y % 32 - 5;
      const bool rivet = (rx * rx + ry * ry <= 4) || ((rx - 22) * (rx - 22) + ry * ry <= 4);
      Rgb base = edge ? Rgb{58, 64, 72} : Shade({112, 122, 134}, Noise(0, y, 8, 8));
      if (rivet) base = {176, 184, 192};
      p[y * Size + x] = Shade(base, Noise(x, y, 9, 4));
    }
  return p;
}

void RemoveOld(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// PNG and BMP through the platform's image-file writer.
bool SaveWithPlatform(const std::string& path, const Picture& p) {
  const Handle image = image_new(Size, Size);
  uint32_t* pixels = image_pixels(image);
  for (int i = 0; i < Size * Size; ++i)
    pixels[i] = 0xFF000000u | uint32_t(p[i].r) << 16 | uint32_t(p[i].g) << 8 | uint32_t(p[i].b);
  RemoveOld(path);
  const int result = image_save(path, image, 0, 0, Size - 1, Size - 1);
  image_free(image);
  return result == -1;
}

bool SaveJpeg(const std::string& path, const Picture& p) {
  std::vector<uint8_t> rgb;
  for (const Rgb& c : p) rgb.insert(rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
  RemoveOld(path);
  return stbi_write_jpg(path.c_str(), Size, Size, 3, rgb.data(), 92) != 0;
}

struct Texture {
  char key;  // its letter in the map pictures
  const char* file;
  Picture (*draw)();
};

const Texture Textures[] = {{'B', "bricks.png", Bricks}, {'S', "stone.jpg", Stone},
                            {'P', "planks.bmp", Planks}, {'T', "tiles.png", Tiles},
                            {'M', "metal.jpg", Metal}};

bool MakeTextures() {
  if (!dir_exists("textures")) dir_make("textures");
  for (const Texture& t : Textures) {
    const std::string path = std::string("textures/") + t.file;
    const bool jpeg = path.ends_with(".jpg");
    if (!(jpeg ? SaveJpeg(path, t.draw()) : SaveWithPlatform(path, t.draw()))) {
      std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

// A map as pictures: one letter per cell, rows from 0. Walls are the texture letters; '.'
// is open. Floors and ceilings are given per cell by two more pictures of the same size.
struct MapPictures {
  std::vector<std::string> walls, floors, ceilings;
};

// The texture list as the editor keeps it: an empty entry 0, then the loaded textures.
void LoadTextureList() {
  array_redim(TextureList, 0, int(std::size(Textures)));
  for (int i = 0; i < int(std::size(Textures)); ++i) {
    TextureList(i + 1).FilePath = std::string("textures/") + Textures[i].file;
    TextureList(i + 1).Handle = image_load(TextureList(i + 1).FilePath);
  }
}

int32_t HandleOf(char key) {
  for (int i = 0; i < int(std::size(Textures)); ++i)
    if (Textures[i].key == key) return TextureList(i + 1).Handle;
  return 0;
}

// Paints the pictures into the editor's grids (file cell (x, y) is grid cell (x + 1, y + 1))
// and saves them as map/<name>.
bool SaveDemoMap(std::string name, const MapPictures& m) {
  const int h = int(m.walls.size()), w = int(m.walls[0].size());
  for (const auto* layer : {&m.walls, &m.floors, &m.ceilings}) {
    if (int(layer->size()) != h) return false;
    for (const std::string& row : *layer)
      if (int(row.size()) != w) return false;
  }
  MapWidth = float(w), MapHeight = float(h);
  for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid}) grid_redim(*g, 0, w, 0, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      WallGrid(x + 1, y + 1) = HandleOf(m.walls[y][x]);
      if (m.walls[y][x] == '.') FloorGrid(x + 1, y + 1) = HandleOf(m.floors[y][x]);
      CeilingGrid(x + 1, y + 1) = HandleOf(m.ceilings[y][x]);
    }
  if (!dir_exists("map")) dir_make("map");
  // A save never replaces a map: the one an earlier build made goes first.
  std::filesystem::remove("map/" + name);
  return SaveMap(name);
}

// Rooms and corridors: the start room on the left (pillars of metal, bricks beside the start),
// a room of brick blocks on the right, a tiled hall below, joined by doorways and a corridor.
MapPictures B003() {
  MapPictures m;

  m.walls = {
      "SSSSSSSSSSSSSSSSSSSSSSSS",  // 0
      "S.........S............S",  // 1
      "S..M...M..S..BBBB..BB..S",  // 2
      "S.........S..B..B..B...S",  // 3
      "S..B......S..B..B......S",  // 4
      "S.....................PS",  // 5: the start row, a doorway east at (10, 5)
      "S..B......S..BBBB..BB..S",  // 6
      "S..M...M..S............S",  // 7
      "S.........SSSSS..SSSSSSS",  // 8
      "SSSS..SSSSS...........MS",  // 9: doorway south of the start room
      "S........S............MS",  // 10
      "S........S...TTTT......S",  // 11
      "S..P..P.......T..T.....S",  // 12
      "S........S...TTTT......S",  // 13
      "S........S.........MM..S",  // 14
      "S........S.........MM..S",  // 15
      "SSSSSSSSSSSSSSSSSSSSSSSS",  // 16
  };
  for (const std::string& row : m.walls) {
    std::string floors, ceilings;
    for (size_t x = 0; x < row.size(); ++x) {
      const bool west = x < 10;
      floors += west ? 'T' : 'P';
      ceilings += west ? 'P' : 'M';
    }
    m.floors.push_back(floors);
    m.ceilings.push_back(ceilings);
  }
  // The hall below the start room has stone overhead.
  for (size_t y = 9; y < m.ceilings.size(); ++y)
    for (size_t x = 0; x < 10; ++x) m.ceilings[y][x] = 'S';
  return m;
}

// A 32 by 32 grid of 5 by 5 rooms with doorways in the middle of every wall, a planks pillar in
// each room's centre, walls of bricks, stone or metal by room and floors of tiles or planks.
MapPictures Demo000() {
  constexpr int N = 32;
  const char walls[] = {'B', 'S', 'M'};
  MapPictures m;
  for (int y = 0; y < N; ++y) {
    std::string w, f, c;
    for (int x = 0; x < N; ++x) {
      const bool border = x == 0 || y == 0 || x == N - 1 || y == N - 1;
      const bool line = x % 6 == 0 || y % 6 == 0;
      const bool doorway = (x % 6 == 0 && y % 6 == 3) || (y % 6 == 0 && x % 6 == 3);
      const bool pillar = x % 6 == 3 && y % 6 == 3 && x < 30 && y < 30;
      const int room = x / 6 + y / 6;
      if (border)
        w += 'S';
      else if (line && !doorway)
        w += walls[room % 3];
      else
        w += pillar ? 'P' : '.';
      f += room % 2 ? 'P' : 'T';
      c += room % 2 ? 'M' : 'S';
    }
    m.walls.push_back(w);
    m.floors.push_back(f);
    m.ceilings.push_back(c);
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demogen RUN_DIR\n");
    return 2;
  }
  platform_start(1, argv, BACKEND_HEADLESS);
  std::filesystem::current_path(argv[1]);
  ModelClear();
  if (!MakeTextures()) return 1;
  LoadTextureList();
  for (int i = 1; i <= array_ubound(TextureList); ++i)
    if (TextureList(i).Handle >= -1) {
      std::fprintf(stderr, "demogen: %s does not load\n", TextureList(i).FilePath.c_str());
      return 1;
    }
  if (!SaveDemoMap("b003.map", B003()) || !SaveDemoMap("demo000.map", Demo000())) {
    std::fprintf(stderr, "demogen: a demo map could not be saved\n");
    return 1;
  }
  for (const ErrorRecord& e : error_log())
    std::fprintf(stderr, "demogen: error %d %s\n", e.number, e.text.c_str());
  return error_log().empty() ? 0 : 1;
}
