// A new map size for the grids: what Grid Setup applies when the width or height changes.
#pragma once

#include <cstdint>

#include "platform/arrays.h"

// Columns 0..newW and rows 0..newH, every cell both shapes share kept at its column and
// row, new cells 0.
void ResizeGrid(Grid2<int32_t>& grid, int32_t newW, int32_t newH);
// The three height grids take the bounds of WallGrid the same way.
void ResizeHeightGrids();
