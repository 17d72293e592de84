// Makes every further open of a host file fail while the object lives, the way a file the
// user may not open fails: the tests run as a user whom permissions never stop, so the
// process is left without a free descriptor instead.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

class OpensRefused {
 public:
  OpensRefused() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int lowest = open("/dev/null", O_RDONLY);  // the descriptor the next open would take
    close(lowest);
    rlimit tight = saved_;
    tight.rlim_cur = rlim_t(lowest);
    setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~OpensRefused() { setrlimit(RLIMIT_NOFILE, &saved_); }
  OpensRefused(const OpensRefused&) = delete;
  OpensRefused& operator=(const OpensRefused&) = delete;

 private:
  rlimit saved_;
};
