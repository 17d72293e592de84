// "Delete all in this area".
#include <algorithm>

#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"

void ClearArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!ClipArea(x1, y1, x2, y2)) return;
  const int32_t n = x2 - x1 + 1;
  for (int32_t y = y1; y <= y2; ++y) {
    // Span and effect stay: they only ever come from the layer settings.
    for (Grid2<HeightRecord>* g : {&WallHeightGrid, &FloorHeightGrid, &CeilingHeightGrid}) {
      HeightRecord* row = &(*g)(x1, y);
      for (int32_t i = 0; i < n; ++i) row[i].HeightFrom = row[i].HeightTo = 0;
    }
    for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &CellKindGrid, &ObjectGrid})
      std::fill_n(&(*g)(x1, y), n, 0);
  }
}
