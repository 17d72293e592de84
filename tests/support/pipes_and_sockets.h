// A step run so that a fault which leaves it waiting for good in the open of a named pipe
// fails the test instead of hanging it; the pipes and sockets themselves are made as
// special_files.h makes them.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "support/special_files.h"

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
