// "Flip textures in this area": the active layer's block mirrored, down to the pixels.
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/canvas/area_tools.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "editor/widgets/widgets.h"

namespace {

constexpr int kFlipX = 1, kFlipY = 2, kFlip180 = 3;

// The list cannot be left with Esc: it comes back until one of the three ways is chosen.
int AskFlip() {
  page_copy(0, FramePage);
  Array1<std::string> items;
  array_redim(items, 1, 3);
  items(1) = "Flip in X axis";
  items(2) = "Flip in Y axis";
  items(3) = "Flip on 180 degrees";
  WaitMouseRelease();
  float choice = 0;
  while (choice <= 0) choice = PopupMenu(items, to_i16(mouse_x()), to_i16(mouse_y()));
  return static_cast<int>(choice);
}

Grid2<int32_t>* LayerGrid(int layer) {
  if (layer == 1) return &WallGrid;
  if (layer == 2) return &CeilingGrid;
  if (layer == 3) return &FloorGrid;
  return nullptr;
}

Handle MirroredPicture(Handle source, int way) {
  const int W = image_width(source), H = image_height(source);
  const Handle picture = image_new(W, H, 32);
  if (way == kFlipX) image_put_all_part(source, W - 1, 0, 0, H - 1, picture);
  if (way == kFlipY) image_put_all_part(source, 0, H - 1, W - 1, 0, picture);
  if (way == kFlip180) image_put_all_part(source, W - 1, H - 1, 0, 0, picture);
  return picture;
}

// One new texture per distinct picture of the block.
struct FlippedTexture {
  int32_t source = 0;
  Handle picture = 0;
  std::string path;
};

// Every distinct picture of the block mirrored and written as a file. When one cannot be
// written, what was made is undone and false comes back: a picture without its file would
// be saved with the map as some other texture.
bool MakeFlippedTextures(Grid2<int32_t>& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int way, std::vector<FlippedTexture>& made,
                         std::unordered_map<int32_t, Handle>& picture_of) {
  float n = 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      const int32_t h = grid(x, y);
      if (h >= -1 || picture_of.count(h) != 0) continue;
      FlippedTexture t{h, MirroredPicture(h, way), ""};
      t.path = SaveTextureFile(t.picture, n);
      made.push_back(t);
      picture_of[h] = t.picture;
      if (t.path.empty()) {
        for (const FlippedTexture& m : made) {
          image_free(m.picture);
          if (!m.path.empty()) file_delete(m.path);
        }
        return false;
      }
    }
  return true;
}

bool InTextureList(int32_t h) {
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    if (TextureList(i).Handle == h) return true;
  return false;
}

// Pictures that cells held outside the texture list are freed once no cell shows them.
void FreeUnusedSources(const std::vector<FlippedTexture>& made) {
  std::unordered_map<int32_t, bool> used;
  for (const FlippedTexture& t : made)
    if (!InTextureList(t.source)) used[t.source] = false;
  if (used.empty()) return;
  for (const Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid})
    for (int32_t h : g->data) {
      auto it = used.find(h);
      if (it != used.end()) it->second = true;
    }
  for (const auto& [h, in_use] : used)
    if (!in_use) image_free(h);
}

}  // namespace

void FlipAreaTextures(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  PLACE();
  if (!ClipArea(x1, y1, x2, y2)) return;
  const int way = AskFlip();
  color_set(0xFFFFFFFF, 0xFF464646);
  Grid2<int32_t>* layer = LayerGrid(ActiveLayer());
  if (layer == nullptr) return;
  Grid2<int32_t>& grid = *layer;

  std::vector<FlippedTexture> made;
  std::unordered_map<int32_t, Handle> picture_of;
  if (!MakeFlippedTextures(grid, x1, y1, x2, y2, way, made, picture_of)) {
    error_raise(ERR_PATH_ACCESS);
    return;
  }
  for (const FlippedTexture& t : made) AppendTexture(t.picture, t.path);

  // Through a buffer, since every cell of the block is both read and overwritten.
  Grid2<int32_t> block;
  grid_redim(block, x1, x2, y1, y2);
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      const int32_t h = grid(x, y);
      block(x, y) = h < -1 ? picture_of[h] : 0;
    }
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      const int32_t tx = way == kFlipY ? x : x1 + x2 - x;
      const int32_t ty = way == kFlipX ? y : y1 + y2 - y;
      grid(tx, ty) = block(x, y);
      CellKindGrid(tx, ty) = CellKindCode(WallGrid(tx, ty), FloorGrid(tx, ty), CeilingGrid(tx, ty));
    }
  FreeUnusedSources(made);
}
