// The operations of the area menu, each in its own file, and what they share. An area comes
// as the two corner cells of a right-button drag, in whatever order the drag left them, as
// 32-bit cell numbers (a loaded map can be wider than a 16-bit number reaches).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Puts the corners in order and cuts the area to the cells the canvas can show: columns and
// rows 1 to the last index that every map grid has. False when no cell is left, and then
// nothing may be made, read or written for the area.
bool ClipArea(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

// "Delete all in this area": layers, heights (not span or effect), kind and object of
// every cell; sounds and the texture list stay.
void ClearArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// "Copy all in this area": the map screen's own corners are left in order, and the area
// (cut to the grid) is remembered in CopyRect.
void CopyArea(float& x1, float& y1, float& x2, float& y2);
// "Insert copyed contens to this area": the remembered area's cells, as they are now, with
// its top-left cell going to (x, y); cells that would land outside the grid are dropped.
void PasteArea(float x, float y);
// "Delete Objects in this area".
void ClearObjectsInArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// "Delete background sound in this area".
void ClearSoundsInArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// "Add background sound to this area": nothing supplies a sound yet, so it changes nothing.
void AddSoundToArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// "Flip textures in this area": asks the way and mirrors the active layer of the area,
// pictures included; each mirrored picture becomes a texture with a file of its own.
void FlipAreaTextures(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// "Break current texture into this objects": one new texture per cell of the area, cut
// from the current texture stretched over the area, painted into the active layer.
void BreakTextureIntoArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// "BLOCK Height Setup": the six heights for every cell of the area, set on "Done".
void BlockHeightSetupDialog(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Writes `image` whole as a PNG file under the first free "Rotated_texture" name from
// number n on, and moves n past the name tried, so that a run of files is named without
// testing the lower names again. The file's path, or "" when it was not written.
std::string SaveTextureFile(Handle image, float& n);
