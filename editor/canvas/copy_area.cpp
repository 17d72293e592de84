// "Copy all in this area": only the rectangle is remembered; a paste reads the cells then.
#include <utility>

#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"

void CopyArea(float& x1, float& y1, float& x2, float& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int32_t left = to_i32(x1), top = to_i32(y1), right = to_i32(x2), bottom = to_i32(y2);
  if (!ClipArea(left, top, right, bottom)) return;
  CopyRect = {left, top, right, bottom};
}
