// Which entry of a folder a name of other letter case stands for. Listing a folder for every
// name it does not hold makes filling a folder quadratic, so the names of the folders asked
// about are kept, each with a kernel watch that reports every later change to the folder,
// whoever makes it. A change the watch cannot report (a network file system changed from
// another machine) still shows in the folder's times, size or link count, which are compared
// on every use; a folder that cannot be watched is listed afresh each time.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/paths.h"
#include "platform/platform.h"

namespace {

constexpr size_t kFoldersKept = 16;
constexpr uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// What of a folder's status changes with its entries.
struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{}, ctime{};
  off_t size = 0;
  nlink_t nlink = 0;
};

bool same_stamp(const Stamp& a, const Stamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec &&
         a.ctime.tv_nsec == b.ctime.tv_nsec && a.size == b.size && a.nlink == b.nlink;
}

Stamp stamp_of(const struct stat& st) {
  Stamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  s.size = st.st_size;
  s.nlink = st.st_nlink;
  return s;
}

// (name in capitals, name): the first entry of a capital form is the first of its names in
// sorted order, which is the one a name of other case stands for.
using Names = std::set<std::pair<std::string, std::string>>;

struct KeptFolder {
  int watch = -1;
  Stamp stamp;
  bool changed = false;  // the watch reported a change since the stamp was taken
  uint64_t used = 0;
  Names names;
};

struct Kept {
  int notify = -1;
  bool tried = false;  // whether a watch instance was asked for (once per program)
  uint64_t clock = 0;
  std::vector<KeptFolder> folders;
};

Kept kept;

void add_name(Names& names, const std::string& name) { names.emplace(string_upper(name), name); }

// Every entry of an open folder (which it closes).
bool list_names(int fd, Names& names) {
  std::vector<std::string> entries;
  if (!folder_entries(fd, entries)) return false;
  for (const std::string& name : entries) add_name(names, name);
  return true;
}

std::vector<std::string> all_of_any_case(const Names& names, const std::string& component) {
  const std::string upper = string_upper(component);
  std::vector<std::string> found;
  for (auto it = names.lower_bound({upper, std::string()}); it != names.end() && it->first == upper;
       ++it)
    found.push_back(it->second);
  return found;
}

void forget(size_t k) {
  if (kept.folders[k].watch >= 0) inotify_rm_watch(kept.notify, kept.folders[k].watch);
  kept.folders.erase(kept.folders.begin() + static_cast<std::ptrdiff_t>(k));
}

KeptFolder* folder_of_watch(int watch) {
  for (KeptFolder& f : kept.folders)
    if (f.watch == watch) return &f;
  return nullptr;
}

void take_event(int watch, uint32_t mask, const std::string& name) {
  if (mask & IN_Q_OVERFLOW) {  // changes were lost: every folder is listed again
    while (!kept.folders.empty()) forget(kept.folders.size() - 1);
    return;
  }
  KeptFolder* f = folder_of_watch(watch);
  if (!f) return;
  if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
    if (mask & IN_IGNORED) f->watch = -1;  // already gone
    forget(static_cast<size_t>(f - kept.folders.data()));
    return;
  }
  if (name.empty()) return;
  if (mask & (IN_CREATE | IN_MOVED_TO)) add_name(f->names, name);
  if (mask & (IN_DELETE | IN_MOVED_FROM)) f->names.erase({string_upper(name), name});
  f->changed = true;
}

// Every change reported so far applied to the kept names.
void take_events() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(kept.notify, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(n);) {
      inotify_event e;
      std::memcpy(&e, buffer + at, sizeof e);
      at += sizeof e;
      // The name is padded with NULs to its length.
      const size_t length = std::min<size_t>(e.len, static_cast<size_t>(n) - at);
      take_event(e.wd, e.mask, std::string(buffer + at, strnlen(buffer + at, length)));
      at += e.len;
    }
  }
}

}  // namespace

std::vector<std::string> folder_entries_of_any_case(const std::string& folder,
                                                    const std::string& component) {
  const std::string path = folder.empty() ? "." : folder;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return {};
  }
  const Stamp now = stamp_of(st);
  if (!kept.tried) {
    kept.tried = true;
    kept.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  if (kept.notify >= 0) take_events();
  ++kept.clock;
  for (size_t k = 0; k < kept.folders.size(); ++k) {
    KeptFolder& f = kept.folders[k];
    if (f.stamp.dev != now.dev || f.stamp.ino != now.ino) continue;
    if (!f.changed && !same_stamp(f.stamp, now)) {  // changed where the watch cannot see
      forget(k);
      break;
    }
    close(fd);
    f.stamp = now;
    f.changed = false;
    f.used = kept.clock;
    return all_of_any_case(f.names, component);
  }
  // Watched before it is listed, so nothing changed during the listing is missed.
  // Through the open folder, so the watch is on the folder listed even if its name is
  // meanwhile given to another one.
  int watch = -1;
  if (kept.notify >= 0) {
    watch = inotify_add_watch(kept.notify, ("/proc/self/fd/" + std::to_string(fd)).c_str(),
                              kWatched);
    if (watch < 0 && errno == ENOENT)  // no /proc
      watch = inotify_add_watch(kept.notify, path.c_str(), kWatched);
  }
  KeptFolder f;
  f.watch = watch;
  f.stamp = now;
  f.used = kept.clock;
  if (!list_names(fd, f.names)) {
    if (watch >= 0) inotify_rm_watch(kept.notify, watch);
    return {};
  }
  std::vector<std::string> match = all_of_any_case(f.names, component);
  if (watch < 0) return match;
  if (kept.folders.size() >= kFoldersKept) {
    size_t oldest = 0;
    for (size_t k = 1; k < kept.folders.size(); ++k)
      if (kept.folders[k].used < kept.folders[oldest].used) oldest = k;
    forget(oldest);
  }
  kept.folders.push_back(std::move(f));
  return match;
}

std::string folder_entry_of_other_case(const std::string& folder, const std::string& component) {
  const std::vector<std::string> found = folder_entries_of_any_case(folder, component);
  return found.empty() ? std::string() : found.front();
}
