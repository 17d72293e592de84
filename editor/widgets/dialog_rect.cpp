/*
 * Helpers that test the pointer against a DialogRect, read the left button, and fill or outline a
 * rectangle in one call.
 */
#include "editor/widgets/dialog_rect.h"

#include "editor/widgets/widgets.h"

bool PointerIn(const DialogRect& r) {
  return InRect(static_cast<float>(mouse_x()), static_cast<float>(mouse_y()), r.x1, r.y1, r.x2,
                r.y2) != 0;
}

bool LeftDown() { return mouse_button(1) != 0; }

void FillRect(const DialogRect& r, Color c) { box_fill(r.x1, r.y1, r.x2, r.y2, c); }

void OutlineRect(const DialogRect& r, Color c) { box_draw(r.x1, r.y1, r.x2, r.y2, c); }
