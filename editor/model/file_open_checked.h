// Opening a file whose failure the platform reports by itself: the caller learns whether
// the open worked, so that a failed open, already reported once, does not go on to
// report every read or write of the unopened number as well.
#pragma once

#include <string>

#include "platform/platform.h"

inline bool FileOpenChecked(const std::string& name, FileMode mode, int number) {
  size_t errorsBefore = error_log().size();
  file_open(name, mode, number);
  return error_log().size() == errorsBefore;
}
