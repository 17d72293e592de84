// Whole-row access to the map grids for the routines that visit every cell of a large map
// (save, load): one bounds test per grid instead of one per cell.
#pragma once

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/arrays.h"

// The cells of row `y` from column `x` on, when the grid has columns 0..w and rows 0..h
// and the row lies inside; nullptr otherwise, and the caller takes the checked path.
template <class T>
T* GridRow(Grid2<T>& g, int w, int h, int x, int y) {
  if (g.lo1 != 0 || g.lo2 != 0 || g.hi1 != w || g.hi2 != h || y < 0 || y > h || x < 0 || x > w)
    return nullptr;
  return g.data.data() + static_cast<size_t>(y) * static_cast<size_t>(w + 1) + x;
}

// New bounds 0..w and 0..h, keeping the cells old and new share (others value-initialised);
// nothing moves when the bounds stay the same.
template <class T>
void GridResizeKeeping(Grid2<T>& g, int w, int h) {
  if (g.lo1 == 0 && g.lo2 == 0 && g.hi1 == w && g.hi2 == h) return;
  Grid2<T> fresh;
  grid_redim(fresh, 0, w, 0, h);
  const int first_col = std::max(0, g.lo1), last_col = std::min(w, g.hi1);
  if (first_col <= last_col)
    for (int y = std::max(0, g.lo2); y <= std::min(h, g.hi2); ++y) {
      const T* from = g.data.data() + static_cast<size_t>(y - g.lo2) * g.columns() +
                      (first_col - g.lo1);
      std::copy(from, from + (last_col - first_col + 1),
                fresh.data.data() + static_cast<size_t>(y) * (w + 1) + first_col);
    }
  g = std::move(fresh);
}

// New bounds 0..w and 0..h for a grid whose every cell the caller writes at once: the cells
// keep whatever they held, so no pass clears what is about to be overwritten.
template <class T>
void GridReshapeForOverwrite(Grid2<T>& g, int w, int h) {
  const size_t cells = static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1);
  try {
    g.data.resize(cells);
    // A much smaller map need not hold on to the memory of a larger one.
    if (g.data.capacity() / 2 > cells) g.data.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    error_critical("Out of memory");
  } catch (const std::length_error&) {
    error_critical("Out of memory");
  }
  g.lo1 = 0;
  g.hi1 = w;
  g.lo2 = 0;
  g.hi2 = h;
}
