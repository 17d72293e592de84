#include "editor/canvas/map_screen.h"

void MapScreen() {}
void DrawFilmStrip() {}
