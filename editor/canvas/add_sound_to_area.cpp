// "Add background sound to this area".
#include "editor/canvas/area_tools.h"

// Nothing in the editor chooses or stores a background sound yet (sounds are neither drawn
// nor saved in the map file), so there is no number to put into the area.
void AddSoundToArea(int32_t, int32_t, int32_t, int32_t) {}
