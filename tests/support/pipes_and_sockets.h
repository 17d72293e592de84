// Entries that are neither files nor folders, for tests of what never opens them: a socket
// made at a path, and a step run so that a fault which leaves it waiting for good in the open
// of a named pipe fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

// A Unix socket bound at `path`; the entry stays once the socket is closed.
inline void MakeSocket(const std::string& path) {
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(s);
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
