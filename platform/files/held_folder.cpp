// Folders held open through a load or a save. A folder reached by its name for every file
// can be swapped for a link to someone else's folder between one file and the next; a folder
// opened once can not. It is opened for reaching its entries only (O_PATH), which a folder the
// user may write but not list allows too, and read through a second open of itself when listed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/files/paths.h"
#include "platform/platform.h"

namespace {

bool rename_refused = false;
bool link_refused = false;
std::function<void(const std::string&)> write_step;

constexpr int kHoldFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

std::string host_of(const HeldFolder& folder, const std::string& entry) {
  return folder.Host + "/" + entry;
}

void forget(HeldFolder& folder, const std::string& entry) {
  const auto it = folder.Entries.find(string_upper(entry));
  if (it == folder.Entries.end()) return;
  std::erase(it->second, entry);
  if (it->second.empty()) folder.Entries.erase(it);
}

bool is_real_folder(int parent, const std::string& entry) {
  struct stat st;
  return fstatat(parent, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The entries of the parent that the name may stand for: the exact name first, then the others
// of any letter case in sorted order, which is the order path_resolve takes them in.
std::vector<std::string> candidates(int parent, const PathPlace& place) {
  std::vector<std::string> found = folder_entries_of_any_case(place.folder, place.entry);
  struct stat st;
  const bool exact = fstatat(parent, place.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  std::erase(found, place.entry);
  if (exact) found.insert(found.begin(), place.entry);
  return found;
}

// The descriptor of the folder the name stands for under the rules of folder_hold; -1 with
// errno set when none could be opened, ENOENT when nothing stands under the name.
int open_by_rules(int parent, const std::vector<std::string>& names, bool follow,
                  std::string& chosen) {
  for (const std::string& entry : names) {
    if (!is_real_folder(parent, entry)) continue;
    const int fd = openat(parent, entry.c_str(), kHoldFlags | O_NOFOLLOW);
    if (fd >= 0) chosen = entry;
    return fd;
  }
  if (!follow || names.empty()) {
    errno = names.empty() ? ENOENT : ENOTDIR;
    return -1;
  }
  chosen = names.front();
  return openat(parent, chosen.c_str(), kHoldFlags);
}

}  // namespace

void held_note(HeldFolder& folder, const std::string& entry) {
  std::vector<std::string>& named = folder.Entries[string_upper(entry)];
  const auto at = std::lower_bound(named.begin(), named.end(), entry);
  if (at == named.end() || *at != entry) named.insert(at, entry);
}

void held_rename_refused_set(bool on) { rename_refused = on; }

void held_link_refused_set(bool on) { link_refused = on; }

void held_step_run(const std::string& entry) {
  if (write_step) write_step(entry);
}

void held_write_step_set(std::function<void(const std::string& entry)> step) {
  write_step = std::move(step);
}

bool folder_hold(const std::string& name, HeldFolder& folder, FolderHold how) {
  folder_release(folder);
  if (how == HOLD_REAL && !dir_make_real(name)) return false;
  const PathPlace place = path_place(name);
  const std::string parent_host = place.folder.empty() ? "." : place.folder;
  const int parent = open(parent_host.c_str(), kHoldFlags);
  if (parent < 0) {
    if (how != HOLD_EXISTING)
      error_raise(errno == ENOENT ? ERR_PATH_NOT_FOUND : path_error(errno, parent_host));
    return false;
  }
  std::string chosen = place.entry;
  int fd = -1;
  if (place.entry.empty() || place.entry == ".") {
    // The parent itself, not "." looked up in it, which a folder that may not be passed refuses.
    fd = fcntl(parent, F_DUPFD_CLOEXEC, 0);
  } else if (place.entry == "..") {
    fd = openat(parent, "..", kHoldFlags);
  } else {
    fd = open_by_rules(parent, candidates(parent, place), how != HOLD_REAL, chosen);
    if (fd < 0 && errno == ENOENT && how == HOLD_MADE &&
        folder_make_at(parent, place.entry) == 0)
      fd = openat(parent, place.entry.c_str(), kHoldFlags | O_NOFOLLOW);
  }
  const int failure = errno;
  close(parent);
  if (fd < 0) {
    // As dir_make reports: something of the name in the way, or no place to make it.
    if (how != HOLD_EXISTING)
      error_raise(failure == EEXIST || failure == ENOTDIR ? ERR_PATH_ACCESS
                  : failure == ENOENT                     ? ERR_PATH_NOT_FOUND
                                                          : path_error(failure, parent_host));
    return false;
  }
  folder.Descriptor = fd;
  folder.Host = chosen.empty() || chosen == "." ? parent_host
                : place.folder.empty()             ? chosen
                                                   : place.folder + "/" + chosen;
  return true;
}

void folder_release(HeldFolder& folder) {
  if (folder.Descriptor >= 0) close(folder.Descriptor);
  folder = HeldFolder{};
}

bool held_list(HeldFolder& folder) {
  folder.Listed = false;
  if (folder.Descriptor < 0) return false;
  // The folder itself, opened again for reading: "." is no name another program can change.
  const int fd = openat(folder.Descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<std::string> names;
  if (fd < 0 || !folder_entries(fd, names)) return false;
  folder.Entries.clear();
  std::sort(names.begin(), names.end());
  for (std::string& name : names) folder.Entries[string_upper(name)].push_back(std::move(name));
  folder.Listed = true;
  return true;
}

EntryKind held_entry_kind(const HeldFolder& folder, const std::string& entry) {
  struct stat st;
  if (fstatat(folder.Descriptor, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ENTRY_NONE : ENTRY_UNKNOWN;
  return S_ISREG(st.st_mode) && st.st_nlink == 1 ? ENTRY_FILE : ENTRY_OTHER;
}

bool held_entries_named(HeldFolder& folder, const std::string& entry,
                        std::vector<std::string>& found) {
  found.clear();
  if (!folder.Listed) {
    const EntryKind kind = held_entry_kind(folder, entry);
    if (kind == ENTRY_UNKNOWN) return false;
    if (kind == ENTRY_NONE)
      forget(folder, entry);
    else
      held_note(folder, entry);
  }
  const auto it = folder.Entries.find(string_upper(entry));
  if (it != folder.Entries.end()) found = it->second;
  return true;
}

FileMatch held_file_match(const HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                          size_t count) {
  return file_match_open(
      openat(folder.Descriptor, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                                                   O_CLOEXEC),
      bytes, count);
}

bool held_name_clear(HeldFolder& folder, const std::string& entry) {
  std::vector<std::string> named;
  held_entries_named(folder, entry, named);
  for (const std::string& e : named) {
    if (unlinkat(folder.Descriptor, e.c_str(), 0) != 0 && errno != ENOENT) {
      error_raise(path_error(errno, host_of(folder, e)));
      return false;
    }
    forget(folder, e);
  }
  return true;
}

NewFile held_file_write_new(HeldFolder& folder, const std::string& entry, const uint8_t* bytes,
                            size_t count, bool replace) {
  if (replace && !held_name_clear(folder, entry)) return NEW_FILE_FAILED;
  if (!replace) {
    std::vector<std::string> named;
    if (held_entries_named(folder, entry, named) && !named.empty()) return NEW_FILE_IN_USE;
  }
  NewFile made = file_write_new_in(folder.Descriptor, entry, host_of(folder, entry), bytes, count);
  // Put under the name since the listing: it goes too (the entry itself), once.
  if (made == NEW_FILE_IN_USE && replace && unlinkat(folder.Descriptor, entry.c_str(), 0) == 0)
    made = file_write_new_in(folder.Descriptor, entry, host_of(folder, entry), bytes, count);
  if (made == NEW_FILE_IN_USE && replace) {
    error_raise(ERR_PATH_ACCESS);  // a folder, or made again at once: not ours to remove
    made = NEW_FILE_FAILED;
  }
  if (made == NEW_FILE_FAILED) return made;
  held_note(folder, entry);
  if (made == NEW_FILE_MADE) held_step_run(entry);
  return made;
}

bool held_file_read(const HeldFolder& folder, const std::string& entry, std::vector<uint8_t>& bytes,
                    size_t limit) {
  bytes.clear();
  const int fd = regular_file_open_at(folder.Descriptor, entry, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool whole = fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= limit;
  if (whole) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    whole = done == bytes.size();
  }
  close(fd);
  if (!whole) bytes.clear();
  return whole;
}

namespace {

// The file system has no move that refuses an existing target (several FUSE file systems).
bool lacks_no_replace_move(int error) { return error == EINVAL || error == ENOSYS; }
// The file system makes no second name for a file.
bool lacks_links(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// A plain move, made only when nothing stands under the name just before it. Another program
// may put an entry there between the look and the move, and the move then replaces that entry
// (the entry itself: never what a link leads to, and never a folder, which refuses the move).
// That one window is accepted where the file system offers no move that refuses, nor a second
// name: the name entry has already numbered past every map of the folder, so only an entry made
// in that instant is at stake, and refusing instead would leave no map saved there at all.
int move_if_free(int folder, const std::string& from, const std::string& to) {
  struct stat st;
  if (fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  return renameat(folder, from.c_str(), folder, to.c_str());
}

}  // namespace

// The move refuses an existing target itself. Where the file system lacks that, a second name
// made for the file refuses one just as well; only then is the first name removed. Where it
// lacks both, the name is looked at just before a plain move.
bool held_rename_new(HeldFolder& folder, const std::string& from, const std::string& to) {
  const int fd = folder.Descriptor;
  int moved = rename_refused ? -1 : renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE);
  if (rename_refused) errno = EINVAL;
  if (moved != 0 && lacks_no_replace_move(errno)) {
    moved = link_refused ? -1 : linkat(fd, from.c_str(), fd, to.c_str(), 0);
    if (link_refused) errno = EPERM;
    if (moved == 0)
      unlinkat(fd, from.c_str(), 0);
    else if (lacks_links(errno))
      moved = move_if_free(fd, from, to);
  }
  if (moved != 0) return false;
  forget(folder, from);
  held_note(folder, to);
  return true;
}

bool held_remove(HeldFolder& folder, const std::string& entry) {
  if (unlinkat(folder.Descriptor, entry.c_str(), 0) != 0) return false;
  forget(folder, entry);
  return true;
}
