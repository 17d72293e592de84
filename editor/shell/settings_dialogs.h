// The two settings dialogs of the toolbar ("Wall Height" opens Height Setup, "Set Grid" opens
// Grid Setup) and the helpers only Grid Setup uses: the number text of the delay, the test
// for painted cells a smaller map would cut off and the mode choosers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/arrays.h"

// Modal; edits the heights new cells take and the paste mode, and can add a turned copy of
// the current texture. May return while the left button of the closing click is held.
void HeightSetupDialog();
// Modal; edits the grid colour and visibility, the map size and the comment settings and
// hosts the two mode choosers. May return while the left button of the closing click is held.
void GridSetupDialog();

// v as text of exactly `width` characters: a zero before a bare fraction, cut or padded with
// zeros, and a point added to a whole number that leaves room for one ("2" -> "2.0").
std::string FormatNumber(float v, int16_t width);
// 1 when any cell of the grid with a column above mx or a row above my is not 0, else 0.
float HasCellsBeyond(const Grid2<int32_t>& grid, float mx, float my);

// The drop-down choosers of LayersMode and MouseMode with their arrow at (x, y): drawn
// closed in every call, on the mouse state the caller has taken; a press on the arrow runs
// the list until an entry is taken, and the call then returns once the left button is up.
void ChooseLayersMode(int16_t x, int16_t y);
void ChooseMouseMode(int16_t x, int16_t y);
