/*
 * Returns an empty path for every kind, so nothing is chosen.
 */
#include "editor/model/file_picker.h"

std::string PickFile(const std::string&) { return ""; }
