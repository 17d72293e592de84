// The one numbering of names already in use, shared by saved maps and by textures that a
// loaded map brings under a name the texture folder already holds.
#include "editor/model/map_document.h"
#include "platform/platform.h"

std::string NumberedFileName(const std::string& name, float number) {
  if (number == 0) return name;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + number_text_f32(number);
  return name.substr(0, dot) + number_text_f32(number) + name.substr(dot);
}
