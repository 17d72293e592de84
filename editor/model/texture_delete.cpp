// "Delete Texture": the current texture leaves the active layer, and the texture list once
// no layer uses it.
#include <utility>
#include <vector>

#include "editor/model/map_document.h"
#include "editor/model/model.h"

namespace {

Grid2<int32_t>* ActiveGrid() {
  switch (ActiveLayer()) {
    case 1: return &WallGrid;
    case 2: return &CeilingGrid;
    case 3: return &FloorGrid;
    default: return nullptr;
  }
}

bool AnyLayerHolds(int32_t handle) {
  for (int x = WallGrid.lo1; x <= WallGrid.hi1; ++x)
    for (int y = WallGrid.lo2; y <= WallGrid.hi2; ++y)
      if (WallGrid(x, y) == handle || FloorGrid(x, y) == handle || CeilingGrid(x, y) == handle)
        return true;
  return false;
}

// Loaded entries and entries whose image failed to load stay, in their order: cells painted
// with a failed texture keep naming it at the next save. Empty slots go.
void CompactTextureList() {
  std::vector<TextureEntry> kept;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    if (TextureList(i).Handle != 0) kept.push_back(TextureList(i));
  if (kept.empty()) kept.push_back(TextureEntry{});
  array_redim(TextureList, 0, static_cast<int>(kept.size()) - 1);
  for (size_t i = 0; i < kept.size(); ++i) TextureList(static_cast<int>(i)) = std::move(kept[i]);
}

}  // namespace

void DeleteTexture() {
  PLACE();
  Grid2<int32_t>* grid = ActiveGrid();
  if (grid == nullptr || CurrentTexture == 0) return;
  const int32_t texture = static_cast<int32_t>(CurrentTexture);

  std::vector<std::pair<int, int>> cells;
  for (int x = grid->lo1; x <= grid->hi1; ++x)
    for (int y = grid->lo2; y <= grid->hi2; ++y)
      if ((*grid)(x, y) == texture) cells.emplace_back(x, y);
  int entry = -1;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    if (TextureList(i).Handle == texture) entry = i;

  // The cell's other layers still count in its kind.
  for (auto [x, y] : cells) {
    (*grid)(x, y) = 0;
    CellKindGrid(x, y) = static_cast<int32_t>(CellKind(static_cast<float>(x), static_cast<float>(y)));
  }
  delay(0.3);
  if (AnyLayerHolds(texture)) return;

  if (entry >= 0) {
    TextureEntry& e = TextureList(entry);
    if (e.Handle < -1) {
      image_free(e.Handle);
      CurrentTexture = 0;
    }
    // Bytes held for a texture with no file go with it: nothing will save them now.
    if (e.FilePath.empty())
      std::erase_if(HeldTextures, [&e](const HeldTexture& held) { return held.Handle == e.Handle; });
    e.Handle = 0;
    e.FilePath.clear();
  }
  CompactTextureList();
}
