// Whole-row access to the map grids for the routines that visit every cell of a large map
// (save, load): one bounds test per grid instead of one per cell.
#pragma once

#include <algorithm>

#include "platform/arrays.h"

// The cells of row `y` from column `x` on, when the grid has columns 0..w and rows 0..h
// and the row lies inside; nullptr otherwise, and the caller takes the checked path.
template <class T>
T* GridRow(Grid2<T>& g, int w, int h, int x, int y) {
  if (g.lo1 != 0 || g.lo2 != 0 || g.hi1 != w || g.hi2 != h || y < 0 || y > h || x < 0 || x > w)
    return nullptr;
  return g.data.data() + static_cast<size_t>(y) * static_cast<size_t>(w + 1) + x;
}

// New bounds 0..w and 0..h, keeping the cells old and new share; nothing moves when the
// bounds stay the same.
template <class T>
void GridResizeKeeping(Grid2<T>& g, int w, int h) {
  if (g.lo1 == 0 && g.lo2 == 0 && g.hi1 == w && g.hi2 == h) return;
  Grid2<T> fresh;
  grid_redim(fresh, 0, w, 0, h);
  const int first_col = std::max(0, g.lo1), last_col = std::min(w, g.hi1);
  for (int y = std::max(0, g.lo2); y <= std::min(h, g.hi2); ++y)
    for (int x = first_col; x <= last_col; ++x)
      fresh.data[static_cast<size_t>(y) * (w + 1) + x] =
          g.data[static_cast<size_t>(y - g.lo2) * g.columns() + (x - g.lo1)];
  g = std::move(fresh);
}
