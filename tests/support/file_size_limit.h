// A limit on the size of the files this process writes, so that a test can make the host refuse
// a write part way, as a full disk would. The signal such a write raises is ignored while the
// limit stands: the write fails instead.
#pragma once

#include <signal.h>
#include <sys/resource.h>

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
