#include "editor/canvas/map_screen.h"

void HoverKindStep(MapFrame&) {}
void HoverInfoStep(MapFrame&) {}
std::string TextureNumberAt(int32_t, int32_t) { return ""; }
