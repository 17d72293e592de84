// Files of one folder reached by the host paths its listing gives. A texture folder is worked
// through a file at a time, and every system call costs microseconds on a virtual machine, so
// each operation here is the fewest calls its work takes: no name is looked up again, no
// folder listed again, nothing opened twice.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/platform.h"

namespace {

constexpr size_t kPiece = size_t(1) << 16;

// One read of up to `count` bytes: a regular file reads short only at its end, so a short
// read needs no second call to learn it. 0 on a failure, which ends the reading as well.
size_t read_up_to(int fd, uint8_t* into, size_t count) {
  for (;;) {
    const ssize_t n = read(fd, into, count);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
}

// The file's bytes compared with `bytes` a piece at a time (the file is the user's: it is
// never held whole beside them). One byte more than `count` is asked for, so a file grown
// since it was looked at shows as longer.
void compare_bytes(int fd, const uint8_t* bytes, size_t count, FileMatch& m) {
  std::vector<uint8_t> piece(std::min(kPiece, count) + 1);
  uint64_t digest = BYTES_DIGEST_START;
  bool same = true;
  size_t at = 0;
  for (;;) {
    const size_t want = std::min(piece.size(), count + 1 - at);
    const size_t got = read_up_to(fd, piece.data(), want);
    const size_t inside = std::min(got, count - at);
    digest = bytes_digest(piece.data(), inside, digest);
    same = same && (inside == 0 || std::memcmp(piece.data(), bytes + at, inside) == 0);
    at += got;
    if (got < want || at > count) break;
  }
  m.read = at == count;
  m.same = m.read && same;
  m.digest = m.read ? digest : 0;
}

}  // namespace

bool folder_list(const std::string& name, std::vector<std::string>& entries) {
  entries.clear();
  const int fd = open(path_resolve(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || !folder_entries(fd, entries)) {
    entries.clear();
    return false;
  }
  std::sort(entries.begin(), entries.end());
  return true;
}

uint64_t bytes_digest(const uint8_t* bytes, size_t count, uint64_t digest) {
  for (size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  return digest;
}

// Opened without waiting (a pipe with no writer would hold the open for good) and looked at
// before anything is read; opening for reading only never makes an entry that has gone.
FileMatch file_match(const std::string& host_path, const uint8_t* bytes, size_t count) {
  return file_match_open(open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                         bytes, count);
}

FileMatch file_match_open(int fd, const uint8_t* bytes, size_t count) {
  FileMatch m;
  if (fd < 0) return m;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    m.regular = true;
    m.length = static_cast<int64_t>(st.st_size);
    if (m.length == static_cast<int64_t>(count)) compare_bytes(fd, bytes, count, m);
  }
  close(fd);
  return m;
}

NewFile file_write_new_at(const std::string& host_path, const uint8_t* bytes, size_t count) {
  return file_write_new_in(AT_FDCWD, host_path, host_path, bytes, count);
}

NewFile file_write_new_in(int folder, const std::string& entry, const std::string& host_path,
                          const uint8_t* bytes, size_t count) {
  const int fd =
      openat(folder, entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) return NEW_FILE_IN_USE;
  if (fd < 0) {
    error_raise(path_error(errno, host_path));
    return NEW_FILE_FAILED;
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = close(fd) == 0;
  if (done == count && closed) return NEW_FILE_MADE;
  unlinkat(folder, entry.c_str(), 0);  // the file this call made, so nothing else
  error_raise(ERR_PATH_ACCESS);
  return NEW_FILE_FAILED;
}
