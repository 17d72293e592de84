// "Insert copyed contens to this area": the remembered area's cells as they are now.
#include <algorithm>
#include <climits>

#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"

namespace {

// The part of the remembered area that is pasted: w by h cells from (sx, sy) to (tx, ty),
// source and target both inside the grid.
struct PasteBlock {
  int32_t sx, sy, tx, ty, w, h;
};

int32_t Narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Whole source block first, then the target: a target overlapping its own source must get
// the source as it was, not cells this paste has already overwritten.
template <class T>
void PasteGrid(Grid2<T>& g, const PasteBlock& b) {
  Grid2<T> buffer;
  grid_redim(buffer, 0, b.w - 1, 0, b.h - 1);
  for (int32_t r = 0; r < b.h; ++r) std::copy_n(&g(b.sx, b.sy + r), b.w, &buffer(0, r));
  for (int32_t r = 0; r < b.h; ++r) std::copy_n(&buffer(0, r), b.w, &g(b.tx, b.ty + r));
}

// Only one layer came over, so the kind follows from all three layers of the target.
void RecomputeKinds(const PasteBlock& b) {
  for (int32_t r = 0; r < b.h; ++r) {
    const int32_t* wall = &WallGrid(b.tx, b.ty + r);
    const int32_t* floor = &FloorGrid(b.tx, b.ty + r);
    const int32_t* ceiling = &CeilingGrid(b.tx, b.ty + r);
    int32_t* kind = &CellKindGrid(b.tx, b.ty + r);
    for (int32_t i = 0; i < b.w; ++i) kind[i] = CellKindCode(wall[i], floor[i], ceiling[i]);
  }
}

// The remembered area cut to the grid, and then to the cells whose target lies in the grid.
bool PasteBlockAt(float x, float y, PasteBlock& b) {
  int32_t sx1 = CopyRect.X1, sy1 = CopyRect.Y1, sx2 = CopyRect.X2, sy2 = CopyRect.Y2;
  if (!ClipArea(sx1, sy1, sx2, sy2)) return false;
  const int64_t dx = int64_t{to_i32(x)} - CopyRect.X1, dy = int64_t{to_i32(y)} - CopyRect.Y1;
  int32_t tx1 = Narrow(sx1 + dx), ty1 = Narrow(sy1 + dy);
  int32_t tx2 = Narrow(sx2 + dx), ty2 = Narrow(sy2 + dy);
  if (!ClipArea(tx1, ty1, tx2, ty2)) return false;
  b = {static_cast<int32_t>(tx1 - dx), static_cast<int32_t>(ty1 - dy), tx1, ty1,
       tx2 - tx1 + 1, ty2 - ty1 + 1};
  return true;
}

}  // namespace

void PasteArea(float x, float y) {
  if (CopyRect.X1 == 0 && CopyRect.Y1 == 0 && CopyRect.X2 == 0 && CopyRect.Y2 == 0) return;
  if (CopyInsertMode != 0 && CopyInsertMode != 1) return;
  PasteBlock b{};
  if (!PasteBlockAt(x, y, b)) return;
  if (CopyInsertMode == 0) {
    PasteGrid(WallGrid, b);
    PasteGrid(WallHeightGrid, b);
    PasteGrid(CeilingGrid, b);
    PasteGrid(CeilingHeightGrid, b);
    PasteGrid(FloorGrid, b);
    PasteGrid(FloorHeightGrid, b);
    PasteGrid(CellKindGrid, b);
    PasteGrid(ObjectGrid, b);
    return;
  }
  if (ToolButtons(BtnDrawFloor).Active != 0) {
    PasteGrid(FloorGrid, b);
    PasteGrid(FloorHeightGrid, b);
  }
  if (ToolButtons(BtnDrawCeiling).Active != 0) {
    PasteGrid(CeilingGrid, b);
    PasteGrid(CeilingHeightGrid, b);
  }
  if (ToolButtons(BtnDrawWall).Active != 0) {
    PasteGrid(WallGrid, b);
    PasteGrid(WallHeightGrid, b);
  }
  RecomputeKinds(b);
}
