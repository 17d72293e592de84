// "Delete Objects in this area".
#include <algorithm>

#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"

// Zeroes only the object cells of the rectangle; textures, cell kinds and heights stay.
void ClearObjectsInArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // After clipping, each row's cells from x1 to x2 are cleared in one contiguous run.
  if (!ClipArea(x1, y1, x2, y2)) return;
  for (int32_t y = y1; y <= y2; ++y) std::fill_n(&ObjectGrid(x1, y), x2 - x1 + 1, 0);
}
