// The rectangles of a settings dialog (its buttons, boxes, arrows and fields) and what the
// dialogs ask of them: is the pointer inside, and draw them filled or outlined.
#pragma once

#include "platform/platform.h"

// Corners included when drawn; the pointer test is strict, as InRect's.
struct DialogRect {
  int x1, y1, x2, y2;
};

// True when the last mouse event taken is strictly inside `r`.
bool PointerIn(const DialogRect& r);
// True when the last mouse event taken shows the left button down.
bool LeftDown();
void FillRect(const DialogRect& r, Color c);
void OutlineRect(const DialogRect& r, Color c);
