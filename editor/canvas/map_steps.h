// The steps of one map-screen frame that the palette, canvas view, layer drawing and
// painting files provide to MapScreen, in frame order.
#pragma once

#include <cstdint>

#include "editor/canvas/map_screen.h"

// ---- palette.cpp
// The window's drawable entries, packed one slot after the other.
void DrawPalette(MapFrame& f);
// Keeps the window on the selected entry and PaletteLast at most seven entries on.
void PaletteFollow();
// The up and down arrow boxes: highlight under the mouse, one step a frame while held.
void PaletteArrowBoxes();
// Arrows, Home, End, PgUp and PgDn while the mouse is over the palette column.
void PaletteKeys(const MapFrame& f);
// A held left button over a slot selects the entry drawn in that slot.
void PaletteSlotClick();
// Clamps the selection and makes its handle CurrentTexture.
void PaletteSelect();
// Outlines the slot that shows the selected entry.
void PaletteHighlight();
// The list index drawn in slot 0 .. 6 of the current window, -1 when the slot is empty.
int PaletteSlotEntry(int slot);
// One entry up or down, the window following the selection.
void PaletteUpStep();
void PaletteDownStep();

// ---- canvas_view.cpp
constexpr int CellSize = 25;
// Rows and columns of cells that the canvas shows.
constexpr int CanvasColumns = 36, CanvasRows = 26;
// ViewBottom lies this far below ViewTop: the layer loops visit more rows than the canvas
// shows, and the rows past the 26th fail their screen test.
constexpr int ViewRowsSpan = 35;
bool OverCanvas(float x, float y);
bool MouseOverCanvas();
// Screen pixel to grid cell (not clamped; off the canvas too).
float PixelColumn(float x);
float PixelRow(float y);
// The furthest the view may start, so that the grid's last column and row are still shown.
float ViewLeftLimit();
float ViewTopLimit();
void DrawGridLines();
// The canvas key, the area selection and the key and anchor scrolling.
void CanvasInput(MapFrame& f);
// Brings the view inside the grids and works out the cell under the mouse.
void ViewClampAndHover(MapFrame& f);

// ---- layer_draw.cpp
void DrawLayers(MapFrame& f);
// What DrawLayers leaves in the frame (the active layers' span and effect), without drawing.
void LayerSettingsOfView(MapFrame& f);

// ---- painting.cpp
// Stores CurrentTexture in layer 1 wall, 2 ceiling or 3 floor of the cell with the layer's
// current settings; 0 paints nothing.
void PaintCell(float x, float y, int layer);
// Left button paints (single squares or a dragged block), middle button erases.
void PaintAndErase(MapFrame& f);
