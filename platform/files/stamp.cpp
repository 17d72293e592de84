/*
 * Reads a name's length, last-write time in nanoseconds and node number from the host; a missing
 * entry or a folder gives the stamp unfilled.
 */
#include <sys/stat.h>

#include "platform/platform.h"

FileStamp file_stamp(const std::string& name) {
  FileStamp stamp;
  struct stat st;
  if (stat(path_resolve(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return stamp;
  stamp.Length = static_cast<int64_t>(st.st_size);
  stamp.WrittenNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.Node = static_cast<uint64_t>(st.st_ino);
  return stamp;
}
