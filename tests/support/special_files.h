// Entries that hold no bytes of their own, made where a test wants them: a named pipe that
// nobody writes or reads, and a Unix socket that nobody listens on.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

inline bool MakePipe(const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; }

// The path is taken as given (relative to the current folder), so it must be short.
inline bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}
