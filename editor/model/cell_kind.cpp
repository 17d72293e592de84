// Which layers a cell holds, as one code.
#include "editor/model/model.h"

float CellKind(float x, float y) {
  int c = to_i32(x), r = to_i32(y);
  bool wall = WallGrid(c, r) != 0;
  bool floor = FloorGrid(c, r) != 0;
  bool ceiling = CeilingGrid(c, r) != 0;
  int code = 0;
  if (wall) code = 1;
  if (floor) code = code * 10 + 2;
  if (ceiling) code = code * 10 + 3;
  return static_cast<float>(code);
}
