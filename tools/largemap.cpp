// Writes a 999 by 999 map with every layer painted, for measuring the editor with the
// largest map loaded (tools/idle_cpu.sh): in the folder given on the command line, the
// textures of its textures/ folder are painted in a fixed pattern and saved as map/large.map.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

constexpr int Side = 999;

// Entry 0 stays empty, as in the editor's own list.
bool LoadTextures() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("textures", ec))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  if (names.empty()) return false;
  array_redim(TextureList, 0, int(names.size()));
  for (int i = 0; i < int(names.size()); ++i) {
    TextureList(i + 1).FilePath = "textures/" + names[i];
    TextureList(i + 1).Handle = image_load(TextureList(i + 1).FilePath);
    if (TextureList(i + 1).Handle >= -1) return false;
  }
  return true;
}

int32_t Texture(int n) { return TextureList(1 + n % TextureList.hi).Handle; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: largemap FOLDER\n");
    return 2;
  }
  platform_start(1, argv, BACKEND_HEADLESS);
  std::filesystem::current_path(argv[1]);
  ModelClear();
  MapWidth = MapHeight = Side;
  ModelInit();
  if (!LoadTextures()) {
    std::fprintf(stderr, "largemap: no loadable texture in %s/textures\n", argv[1]);
    return 1;
  }
  for (int y = 1; y <= Side; ++y)
    for (int x = 1; x <= Side; ++x) {
      WallGrid(x, y) = (x + y) % 3 == 0 ? Texture(x * 7 + y) : 0;
      FloorGrid(x, y) = Texture(x + y * 3);
      CeilingGrid(x, y) = y % 2 ? Texture(x) : 0;
    }
  if (!dir_exists("map")) dir_make("map");
  std::string name = "large.map";
  // A save never replaces a map: the one an earlier run made goes first.
  std::filesystem::remove("map/" + name);
  if (!SaveMap(name)) {
    std::fprintf(stderr, "largemap: the map could not be saved\n");
    return 1;
  }
  return 0;
}
