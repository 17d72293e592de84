// Entries that hold no bytes of their own, made where a test wants them: a named pipe that
// nobody writes or reads, and a Unix socket that nobody listens on; and a step run so that a
// fault which leaves it waiting for good in the open of a named pipe fails the test instead
// of hanging it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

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

// Whether `step`, run on a thread of its own, ended by itself within `deadline`. Once the
// deadline has passed, `pipe` is opened for writing, which lets an open of it for reading go
// on, so the step ends either way.
template <typename Step>
bool EndsInTime(const std::string& pipe, Step step,
                std::chrono::seconds deadline = std::chrono::seconds(60)) {
  std::promise<void> done;
  std::future<void> ended = done.get_future();
  std::thread runner([&] {
    step();
    done.set_value();
  });
  const bool in_time = ended.wait_for(deadline) == std::future_status::ready;
  if (!in_time) {
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  }
  runner.join();
  return in_time;
}
