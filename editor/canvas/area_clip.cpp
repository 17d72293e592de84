// The one rule every area operation follows before it touches the map.
#include <algorithm>
#include <utility>

#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"

namespace {

// The last column and row that all nine map grids have, so that no cell of the area is
// missing from any grid an operation writes.
void LastCommonCell(int32_t& last_x, int32_t& last_y) {
  last_x = WallGrid.hi1;
  last_y = WallGrid.hi2;
  for (const Grid2<int32_t>* g :
       {&CeilingGrid, &FloorGrid, &CellKindGrid, &ObjectGrid, &SoundGrid}) {
    last_x = std::min(last_x, g->hi1);
    last_y = std::min(last_y, g->hi2);
  }
  for (const Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid}) {
    last_x = std::min(last_x, g->hi1);
    last_y = std::min(last_y, g->hi2);
  }
}

}  // namespace

bool ClipArea(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  if (y2 < y1) std::swap(y1, y2);
  if (x2 < x1) std::swap(x1, x2);
  int32_t last_x = 0, last_y = 0;
  LastCommonCell(last_x, last_y);
  // Column and row 0 never show on the canvas, so an area never reaches them.
  x1 = std::max(x1, int32_t{1});
  y1 = std::max(y1, int32_t{1});
  x2 = std::min(x2, last_x);
  y2 = std::min(y2, last_y);
  return x1 <= x2 && y1 <= y2;
}
