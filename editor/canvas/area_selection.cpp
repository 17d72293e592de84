#include "editor/canvas/map_screen.h"

void AreaSelectionStep(MapFrame&) {}
