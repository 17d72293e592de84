// Opening only what holds bytes of its own. A name from a map or a folder listing may stand
// for a pipe, whose open waits for a writer for good, or a socket or device: the open itself
// must not wait, and the kind is judged from the opened descriptor, so that an entry swapped
// after any earlier look is judged as it really is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"

int regular_file_open(const std::string& host_path, int flags, unsigned create_mode) {
  return regular_file_open_at(AT_FDCWD, host_path, flags, create_mode);
}

int regular_file_open_at(int folder, const std::string& entry, int flags, unsigned create_mode) {
  const int fd = openat(folder, entry.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        static_cast<mode_t>(create_mode));
  if (fd < 0) return -1;
  struct stat st;
  int refused = 0;
  if (fstat(fd, &st) != 0)
    refused = errno;
  else if (S_ISDIR(st.st_mode))
    refused = EISDIR;
  else if (!S_ISREG(st.st_mode))
    refused = ENXIO;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    refused = errno;
  if (refused == 0) return fd;
  close(fd);
  errno = refused;
  return -1;
}
