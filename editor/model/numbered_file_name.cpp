// The one numbering of names already in use, shared by saved maps and by textures that a
// loaded map brings under a name the texture folder already holds.
#include "editor/model/map_document.h"
#include "mapfile/mapfile.h"
#include "platform/platform.h"

// A numbered name stays within what a folder's entry may be: a name at the limit is cut to make
// room for its number, so that a texture whose name is taken still finds a free one. Only the
// last part of a path is the name: the folders before it stay as they are.
std::string NumberedFileName(const std::string& name, float number) {
  if (number == 0) return name;
  const size_t folder = name.find_last_of("\\/");
  const size_t start = folder == std::string::npos ? 0 : folder + 1;
  return name.substr(0, start) + MapFileNameWithTag(name.substr(start), number_text_f32(number));
}
