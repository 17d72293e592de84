// Stand-ins for the canvas and shell routines the model calls; weak, so the real ones win.
#include "editor/model/neighbours.h"

__attribute__((weak)) void MapScreen() {}

__attribute__((weak)) float ToolbarHitTest() { return 0; }

__attribute__((weak)) float InRect(float x, float y, float x1, float y1, float x2, float y2) {
  return x1 < x && x < x2 && y1 < y && y < y2 ? 1.0f : 0.0f;
}
