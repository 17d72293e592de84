// A new map size for the grids. Rows are moved whole: on the largest maps a resize costs
// little more than copying the grids' bytes once.
#include "editor/model/grid_resize.h"

#include "editor/model/grid_rows.h"
#include "editor/model/model.h"

void ResizeGrid(Grid2<int32_t>& grid, int32_t newW, int32_t newH) {
  GridResizeKeeping(grid, newW, newH);
}

void ResizeHeightGrids() {
  const int w = array_ubound(WallGrid, 1), h = array_ubound(WallGrid, 2);
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    GridResizeKeeping(*g, w, h);
}
