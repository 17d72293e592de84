// A user's own file written again as the user keeps it. A rename puts a whole new file in place
// at once, but the new file is another file: it has the mode the umask gives, the writer for
// owner, one name, and it replaces a file the user made read-only or that is someone else's,
// since a rename asks only the folder. So a rename is taken only where none of that shows (a
// plain file with one link, the user's own and writable, in a folder the user may write), and
// the new file is given the old one's mode and group; everywhere else the file is written where
// it stands, which its own permissions decide, as they decide for any other program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files/paths.h"
#include "platform/platform.h"

namespace {

// Temporary names tried before the file is written in place instead: more are only names the
// user keeps there, as the first is.
constexpr int kPartNames = 100;

std::string part_name(const std::string& entry, int number) {
  return number == 0 ? entry + ".part" : entry + "." + std::to_string(number) + ".part";
}

std::string host_of(const HeldFolder& folder, const std::string& entry) {
  return folder.Host + "/" + entry;
}

// Back to the old length after a refused write; a failure here belongs to the one reported.
void cut_to(int fd, size_t length) {
  if (ftruncate(fd, static_cast<off_t>(length)) != 0) return;
}

bool read_at(int fd, uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, bytes + done, count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file itself rewritten, through a link as the user's own link leads, into every name of a
// hard-linked file. The bytes past the old end go first: where the host has no room for them (a
// full disk, a file size limit, a quota of the file's owner) the refusal comes before one old
// byte has changed, and the file is cut back to its old length. Only then are the old bytes
// overwritten, which takes no new room, and the rest cut off. Should an overwrite still be
// refused (a device error, a file system that copies even what it overwrites), the old bytes
// are put back over what was written.
bool write_in_place(HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                    size_t count) {
  bool readable = true;
  int fd = regular_file_open_at(folder.Descriptor, entry, O_RDWR | O_CREAT, 0666);
  if (fd < 0 && errno == EACCES) {  // a file the user may write but not read
    readable = false;
    fd = regular_file_open_at(folder.Descriptor, entry, O_WRONLY | O_CREAT, 0666);
  }
  if (fd < 0) {
    error_raise(path_error(errno, host_of(folder, entry)));
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error_raise(path_error(errno, host_of(folder, entry)));
    close(fd);
    return false;
  }
  const size_t old = static_cast<size_t>(st.st_size);
  const size_t head = std::min(old, count);
  std::vector<uint8_t> replaced(readable ? head : 0);
  readable = readable && read_at(fd, replaced.data(), replaced.size());
  size_t done = 0;
  if (count > old && !host_write_at(fd, bytes + old, count - old, static_cast<int64_t>(old))) {
    cut_to(fd, old);
    close(fd);
    error_raise(ERR_PATH_ACCESS);
    return false;
  }
  bool whole = host_write_at(fd, bytes, head, 0, &done);
  whole = whole && (count >= old || ftruncate(fd, static_cast<off_t>(count)) == 0);
  if (!whole) {
    if (readable) host_write_at(fd, replaced.data(), done, 0);
    cut_to(fd, old);
  }
  const bool closed = close(fd) == 0;
  if (whole && closed) return true;
  error_raise(ERR_PATH_ACCESS);
  return false;
}

enum PartMade { PART_MADE, PART_FAILED, PART_NOT_KEPT };

// `bytes` whole under a temporary name beside `entry`, made by this call (never an entry that
// stands, nor through a link). `like`, when given, is the file it is to replace: the new one
// takes its mode exactly, whatever the umask, and its group; where the group cannot be given
// (a group the user is not in) the new file would not be kept as the old one is: PART_NOT_KEPT,
// nothing made. A file that cannot be made or written whole is reported and removed.
PartMade write_part(HeldFolder& folder, const std::string& entry, const struct stat* like,
                    const uint8_t* bytes, size_t count, std::string& part) {
  // Never wider than the old mode, even before it is set exactly.
  const mode_t mode = like ? (like->st_mode & 0777) : 0666;
  int fd = -1;
  for (int number = 0; number < kPartNames && fd < 0; ++number) {
    part = part_name(entry, number);
    fd = openat(folder.Descriptor, part.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) {
      error_raise(path_error(errno, host_of(folder, part)));
      return PART_FAILED;
    }
  }
  if (fd < 0) return PART_NOT_KEPT;
  bool kept = true;
  if (like) {
    // The group first: giving one clears the set-id bits, which the mode then puts back.
    struct stat made;
    kept = fstat(fd, &made) == 0 &&
           (made.st_gid == like->st_gid || fchown(fd, static_cast<uid_t>(-1), like->st_gid) == 0) &&
           fchmod(fd, like->st_mode & 07777) == 0;
  }
  const bool whole = kept && host_write_at(fd, bytes, count, 0);
  const bool closed = close(fd) == 0;
  if (kept && whole && closed) return PART_MADE;
  unlinkat(folder.Descriptor, part.c_str(), 0);
  if (!kept) return PART_NOT_KEPT;
  error_raise(ERR_PATH_ACCESS);
  return PART_FAILED;
}

// Whether the rename keeps everything the user sees of the file: a plain file with one name,
// the user's own and writable by the user, in a folder the user may write.
bool replaceable(const HeldFolder& folder, const std::string& entry, const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() &&
         faccessat(folder.Descriptor, entry.c_str(), W_OK, AT_EACCESS) == 0 &&
         faccessat(folder.Descriptor, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool held_file_replace_kept(HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                            size_t count) {
  struct stat st;
  const bool stands = fstatat(folder.Descriptor, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!stands && errno != ENOENT) {
    error_raise(path_error(errno, host_of(folder, entry)));
    return false;
  }
  const bool by_rename = !stands || replaceable(folder, entry, st);
  if (!by_rename) return write_in_place(folder, entry, bytes, count);
  std::string part;
  switch (write_part(folder, entry, stands ? &st : nullptr, bytes, count, part)) {
    case PART_FAILED: return false;
    case PART_NOT_KEPT: return write_in_place(folder, entry, bytes, count);
    case PART_MADE: break;
  }
  // The move is made only onto the file the choice was made for, or into a name still free;
  // anything put there meanwhile (a link, a second name) is written in place as it would have
  // been. The bytes have proved to fit beside it.
  bool moved = false;
  if (!stands) {
    moved = held_rename_new(folder, part, entry);
  } else {
    struct stat now;
    moved = fstatat(folder.Descriptor, entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(now, st) && now.st_nlink == 1 &&
            renameat(folder.Descriptor, part.c_str(), folder.Descriptor, entry.c_str()) == 0;
  }
  if (moved) return true;
  unlinkat(folder.Descriptor, part.c_str(), 0);
  return write_in_place(folder, entry, bytes, count);
}

// The name's folder held for the write, and the entry the name stands for taken as every other
// file operation takes it: the exact name, else one in another letter case.
bool file_replace_kept(const std::string& name, const std::vector<uint8_t>& bytes) {
  const PathPlace place = path_place(name);
  HeldFolder folder;
  folder.Host = place.folder.empty() ? "." : place.folder;
  folder.Descriptor = open(folder.Host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder.Descriptor < 0) {
    error_raise(path_error(errno, folder.Host));
    return false;
  }
  std::string entry = place.entry;
  struct stat st;
  if (fstatat(folder.Descriptor, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const std::string other = folder_entry_of_other_case(place.folder, entry);
    if (!other.empty()) entry = other;
  }
  const bool written = held_file_replace_kept(folder, entry, bytes.data(), bytes.size());
  folder_release(folder);
  return written;
}
