// The texture folder, growing and emptying the texture list, emptying the painted layers, and the tests whether
// anything is left.
#include <algorithm>

#include "editor/model/map_document.h"
#include "editor/model/model.h"

bool MakeTextureFolder() {
  if (!dir_exists("TEXTURES")) dir_make("TEXTURES");
  return dir_exists("TEXTURES");
}

void AppendTexture(int32_t image, const std::string& path) {
  array_redim_preserve(TextureList, TextureList.hi + 1);
  TextureList(TextureList.hi) = {image, path};
}

void ClearTextureList() {
  PLACE();
  std::vector<int32_t> freed;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) {
    TextureEntry& e = TextureList(i);
    if (e.Handle < -1) {
      // An image is freed once, even should two entries name it.
      if (std::find(freed.begin(), freed.end(), e.Handle) == freed.end()) {
        image_free(e.Handle);
        freed.push_back(e.Handle);
      }
      e.Handle = 0;
    }
  }
  array_redim(TextureList, 0, 0);
  HeldTextures = {};
  CurrentTexture = 0;
}

void ResetMapGrids() {
  PLACE();
  for (int x = WallGrid.lo1; x <= WallGrid.hi1; ++x)
    for (int y = WallGrid.lo2; y <= WallGrid.hi2; ++y) {
      WallGrid(x, y) = 0;
      CeilingGrid(x, y) = 0;
      FloorGrid(x, y) = 0;
      CellKindGrid(x, y) = 0;
    }
}

float MapIsEmpty() {
  float answer = 1;
  for (int x = WallGrid.lo1; x <= WallGrid.hi1; ++x)
    for (int y = WallGrid.lo2; y <= WallGrid.hi2; ++y)
      if ((WallGrid(x, y) | CeilingGrid(x, y) | FloorGrid(x, y)) != 0) answer = 0;
  return answer;
}

// A texture held for want of a file counts whether or not its bytes decode: a save is the one
// way its bytes are kept.
float TextureListIsEmpty() {
  if (!HeldTextures.empty()) return 0;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    if (TextureList(i).Handle < -1) return 0;
  return 1;
}
