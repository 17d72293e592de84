// Which layers a cell holds, as one code.
#include "editor/model/model.h"

float CellKind(float x, float y) {
  int c = to_i32(x), r = to_i32(y);
  int32_t wall = WallGrid(c, r), floor = FloorGrid(c, r), ceiling = CeilingGrid(c, r);
  return static_cast<float>(CellKindCode(wall, floor, ceiling));
}
