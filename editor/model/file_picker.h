// The modal file picker for textures, objects and maps.
#pragma once

#include <string>

// kind "JPGBMPGIFPNG", "MAP" or "OBJ": the full path of the chosen file, or "".
std::string PickFile(const std::string& kind);
