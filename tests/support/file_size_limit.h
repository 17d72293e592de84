// A limit on the size of the files this process writes, so that a test can make the host refuse
// a write part way, as a full disk would. The signal such a write raises is ignored while the
// limit stands: the write fails instead.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include "platform/platform.h"

struct FileSizeLimit {
  rlimit saved;
  sighandler_t previous;
};

inline FileSizeLimit LimitFileSize(rlim_t bytes) {
  FileSizeLimit limit;
  getrlimit(RLIMIT_FSIZE, &limit.saved);
  rlimit tight = limit.saved;
  tight.rlim_cur = bytes;
  limit.previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tight);
  return limit;
}

inline void EndFileSizeLimit(const FileSizeLimit& limit) {
  setrlimit(RLIMIT_FSIZE, &limit.saved);
  signal(SIGXFSZ, limit.previous);
}

// For a child process that starts as the programs do under a shell's `ulimit -f`: the signal at
// its default (as a shell hands it on), the platform started, then the limit alone. Only the
// start-up's own handling of the signal keeps such a child alive through a write past the limit.
inline void StartUnderFileSizeLimit(rlim_t bytes) {
  signal(SIGXFSZ, SIG_DFL);
  platform_start(0, nullptr, BACKEND_HEADLESS);
  rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}
