// "Break current texture into this objects": the current texture spread once over the
// area, one new texture per cell.
#include "editor/canvas/area_tools.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "editor/widgets/widgets.h"

namespace {

Grid2<int32_t>* LayerGrid(int layer) {
  if (layer == 1) return &WallGrid;
  if (layer == 2) return &CeilingGrid;
  if (layer == 3) return &FloorGrid;
  return nullptr;
}

// The smallest multiple of `parts` that is not below `size`, so the tiles divide it exactly.
int StretchedSize(int size, int parts) { return (size + parts - 1) / parts * parts; }

}  // namespace

void BreakTextureIntoArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  PLACE();
  // Writing the tiles takes a while; the window keeps showing the screen meanwhile.
  display_auto();
  if (!ClipArea(x1, y1, x2, y2)) return;
  if (CurrentTexture > -2) return;
  const Handle texture = static_cast<Handle>(CurrentTexture);
  const int32_t cols = x2 - x1 + 1, rows = y2 - y1 + 1;
  const int w = StretchedSize(image_width(texture), cols);
  const int h = StretchedSize(image_height(texture), rows);
  const Handle stretched = image_new(w, h, 32);
  image_put_all(texture, stretched);
  const int tileW = w / cols, tileH = h / rows;

  Grid2<int32_t>* grid = LayerGrid(ActiveLayer());
  bool failed = false;
  float n = 0;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const Handle tile = image_new(tileW, tileH, 32);
      const int x = c * tileW, y = r * tileH;
      image_put_part(stretched, x, y, x + tileW - 1, y + tileH - 1, 0, 0, tileW - 1, tileH - 1,
                     tile);
      const std::string path = SaveTextureFile(tile, n);
      // A tile without its file would be saved with the map as some other texture.
      if (path.empty()) {
        image_free(tile);
        failed = true;
        continue;
      }
      AppendTexture(tile, path);
      if (grid == nullptr) continue;
      (*grid)(x1 + c, y1 + r) = tile;
      CellKindGrid(x1 + c, y1 + r) = static_cast<int32_t>(CellKind(x1 + c, y1 + r));
    }
  image_free(stretched);
  if (failed) error_raise(ERR_PATH_ACCESS);
  WaitMouseRelease();
}
