// What tells one version of a file from the next without reading it: its length, the time
// it was last written and the file-system node that holds it. A program that keeps
// something made from a file (a decoded picture) asks for the stamp again to learn whether
// the file has changed since.
#pragma once

#include <cstdint>
#include <string>

struct FileStamp {
  int64_t Length = -1;  // -1: no file of that name
  int64_t WrittenNs = 0;
  uint64_t Node = 0;    // a file replaced under the same name is another node
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a file (names as every file operation takes them); raises no error.
FileStamp file_stamp(const std::string& name);
