// One frame of the map screen: panels, texture palette, canvas with its layers, and all the
// input that belongs to them. The frame's steps live in the files named beside them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/arrays.h"

// The values local to one MapScreen call: fresh and zero in every call.
struct MapFrame {
  std::string KeyText;  // the frame's typed key
  float WheelSum = 0;
  float SlotY = 0;
  float HoverCellX = 0, HoverCellY = 0;  // the cell under the mouse
  std::string KindText;                   // kind words of the hover cell
  Array1<std::string> InfoLines;          // the hover information, lines 1 .. 12
  float LayerTextureSpan = 0, LayerTextureEffect = 0;
  float AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;  // corners of a right-button drag
  bool WheelKey = false;  // KeyText stands for the wheel, not for a typed key
};

// One complete frame drawn onto the screen, with its input handling; not presented.
void MapScreen();
// The film strip on the bottom panel.
void DrawFilmStrip();

// hover.cpp: sets print mode 1 and the 8 by 8 font, and the hover cell's kind words.
void HoverKindStep(MapFrame& f);
// hover.cpp: the information lines, idle timing and comment box; only while the mouse is
// strictly inside the canvas.
void HoverInfoStep(MapFrame& f);
// hover.cpp: mouse events taken by any loop since it last looked (the frame's own drain, a
// dialog, the area loops) restart the rest the comment box waits for.
void NoteMouseActivity();
// hover.cpp: the list index of the active layer's texture at (x, y), as number text.
std::string TextureNumberAt(int32_t x, int32_t y);
// comment_box.cpp: the yellow comment box with lines(1 .. n) beside (x, y).
void ShowCommentBox(const Array1<std::string>& lines, int16_t x, int16_t y);
// area_selection.cpp: the right-button drag, the area menu and the chosen operation; called
// by the canvas step while the right button is down over the canvas.
void AreaSelectionStep(MapFrame& f);
