// Names of files and folders as the programs write them ("\" or "/", any letter case)
// turned into host paths, and the folder operations built on them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files/paths.h"
#include "platform/platform.h"

namespace {

int make_refused = 0;

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` that `component` names: the exact name when it exists, else the
// first (in sorted order) that differs only in letter case, else the component as given.
std::string match_component(const std::string& folder, const std::string& component,
                            bool& found) {
  std::string exact = folder.empty() ? component : folder + "/" + component;
  if (exists(exact)) return component;
  std::string other = folder_entry_of_other_case(folder, component);
  if (!other.empty()) return other;
  found = false;
  return component;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Whether the folder that would hold `path` exists (for "File not found" against "Path not found").
bool parent_exists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool folder_entries(int fd, std::vector<std::string>& names) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  return true;
}

namespace {

// Where a name starts: the host path it is built on ("" for the current folder, "/" for an
// absolute name) and what follows, separators made "/".
struct NameStart {
  std::string base;
  std::string rest;
  bool held = false;  // the base is the program's folder, reached through its descriptor
};

NameStart name_start(const std::string& name) {
  // A folder the system gave stays as it stands; the names after it take "\" for "/". The
  // longer of it and the program's folder is the one the name was built on.
  const size_t kept = path_system_folder_length(name);
  const size_t program = program_folder_length(name);
  NameStart start;
  if (program > 0 && program >= kept) {
    start.base = program_folder_host();
    start.rest = name.substr(program);
    start.held = true;
  } else {
    start.base = name.substr(0, kept);
    start.rest = name.substr(kept);
  }
  std::replace(start.rest.begin(), start.rest.end(), '\\', '/');
  if (start.held) {
    start.rest.erase(0, start.rest.find_first_not_of('/'));
  } else if (kept == 0 && !start.rest.empty() && start.rest[0] == '/') {
    start.base.assign(1, '/');
  }
  return start;
}

}  // namespace

std::string path_resolve(const std::string& name) {
  const NameStart start = name_start(name);
  const std::string& unified = start.rest;
  std::string path = start.base;
  // `matching` ends once a component is missing: the rest keep their case. A name that
  // exists as written needs no matching at all, which spares a lookup per component.
  bool matching = !exists(path.empty() || path == "/" ? unified : path + "/" + unified);
  size_t at = 0;
  while (at <= unified.size()) {
    size_t end = unified.find('/', at);
    if (end == std::string::npos) end = unified.size();
    std::string component = unified.substr(at, end - at);
    at = end + 1;
    if (component.empty()) continue;
    if (matching && component != "." && component != "..")
      component = match_component(path, component, matching);
    path = join(path, component);
  }
  if (path.empty() && (start.held || !unified.empty())) return ".";
  return path;
}

PathPlace path_place(const std::string& name) {
  const NameStart start = name_start(name);
  const size_t slash = start.rest.find_last_of('/');
  if (start.held && start.rest.empty()) return {start.base, "."};  // the program's folder itself
  const size_t kept = path_system_folder_length(name);
  if (slash == std::string::npos && !start.held && kept > 0) {  // the system's folder itself
    const size_t last = name.find_last_of('/', kept - 1);
    return {last == 0 ? "/" : name.substr(0, last), name.substr(last + 1, kept - last - 1)};
  }
  if (slash == std::string::npos) return {start.base, start.rest};
  const std::string entry = start.rest.substr(slash + 1);
  if (!start.held && kept == 0 && slash == 0) return {"/", entry};
  const size_t folder_end = name.size() - start.rest.size() + slash;
  return {path_resolve(name.substr(0, folder_end)), entry};
}

std::vector<std::string> folder_entries_named(const std::string& name) {
  const PathPlace place = path_place(name);
  if (place.entry.empty()) return {};
  return folder_entries_of_any_case(place.folder, place.entry);
}

int path_error(int host_error, const std::string& path) {
  switch (host_error) {
    case ENOENT: return parent_exists(path) ? ERR_FILE_NOT_FOUND : ERR_PATH_NOT_FOUND;
    case ENOTDIR: return ERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ERR_PERMISSION;
    case EMFILE:
    case ENFILE: return ERR_TOO_MANY_FILES;
    default: return ERR_PATH_ACCESS;
  }
}

bool file_exists(const std::string& name) {
  struct stat st;
  return stat(path_resolve(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void folder_make_refused_set(int host_error) { make_refused = host_error; }

int folder_make_at(int parent, const std::string& entry) {
  if (make_refused == 0) return mkdirat(parent, entry.c_str(), 0777);
  errno = make_refused;
  return -1;
}

// Something of the name in the way (75), no folder to make it in (76, a current folder removed
// too), else the cause the host gives: a folder that may not be written or a read-only file
// system (70), a full disk (75).
int folder_make_error(int host_error, const std::string& path) {
  if (host_error == EEXIST) return ERR_PATH_ACCESS;
  if (host_error == ENOENT) return ERR_PATH_NOT_FOUND;
  return path_error(host_error, path);
}

bool dir_exists(const std::string& name) {
  struct stat st;
  return stat(path_resolve(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void dir_make(const std::string& name) {
  std::string path = path_resolve(name);
  if (folder_make_at(AT_FDCWD, path) == 0) return;
  error_raise(folder_make_error(errno, path));
}

// Only the entry of the exact name is the program's own: an entry that differs in letter case
// is the user's and stays (even a link). The listing, not a look at the name, says which
// entry stands there, since a file system blind to letter case answers for another one.
bool dir_make_real(const std::string& name) {
  const PathPlace place = path_place(name);
  const std::string folder = place.folder.empty() ? "" : place.folder + "/";
  bool real = false;
  for (const std::string& entry : folder_entries_of_any_case(place.folder, place.entry)) {
    const std::string path = folder + entry;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) {
      real = true;
      continue;
    }
    if (entry != place.entry) continue;
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      error_raise(path_error(errno, path));
      return false;
    }
  }
  if (real) return true;
  const std::string path = folder + place.entry;
  // A listing that failed (no descriptor left) lists nothing, and says nothing of the folder:
  // a real folder under the name is still the one to use.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  if (folder_make_at(AT_FDCWD, path) == 0) return true;
  error_raise(folder_make_error(errno, path));
  return false;
}

// The program's folder is entered again through its descriptor: coming back to it by its path
// would enter whatever has been put under that path meanwhile.
void dir_change(const std::string& name) {
  const NameStart start = name_start(name);
  if (start.held && start.rest.empty()) {
    if (!program_folder_return()) error_raise(ERR_PATH_NOT_FOUND);
    return;
  }
  const std::string path = path_resolve(name);
  if (chdir(path.c_str()) != 0)
    error_raise(errno == ENOENT ? ERR_PATH_NOT_FOUND : path_error(errno, path));
}

// In the program's folder, the path it was found under at start-up, which the names built on
// it are resolved through (path_resolve). A current folder that can no longer be named (it was
// removed) is named through the kernel's own link to it, which leads to that folder or to
// nothing: never "" on which a name such as "\MAP" would stand at the root.
std::string dir_current() {
  if (program_folder_current()) return program_folder_path();
  std::vector<char> buffer(PATH_MAX);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return "/proc/self/cwd";
    buffer.resize(buffer.size() * 2);
  }
  std::string path = buffer.data();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  path_system_folder_note(path);
  return path;
}

void file_delete(const std::string& name) {
  std::string path = path_resolve(name);
  struct stat st;  // a link is removed itself, whatever it points to
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error_raise(ERR_PERMISSION);
    return;
  }
  if (unlink(path.c_str()) != 0) error_raise(path_error(errno, path));
}

// Whatever appears under the name between the look and the move is not replaced either: the
// move into a free name refuses any entry by then. A file system that cannot refuse so is
// moved onto as the look found it.
bool file_rename(const std::string& from, const std::string& to) {
  const std::string source = path_resolve(from), target = path_resolve(to);
  struct stat st;
  if (lstat(target.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) && std::rename(source.c_str(), target.c_str()) == 0;
  if (errno != ENOENT) return false;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  return errno == EINVAL && std::rename(source.c_str(), target.c_str()) == 0;
}

bool dir_list(std::vector<std::string>& names) {
  if (!folder_list(".", names)) return false;
  std::erase_if(names, [](const std::string& entry) {
    return entry.find_first_of("\r\n") != std::string::npos;
  });
  return true;
}

// Lines end with CR LF like every other text file the programs write. The listing is taken
// before the file is written, so the file itself appears only when it existed already.
void dir_list_to_file(const std::string& name) {
  std::vector<std::string> names;
  dir_list(names);
  std::string listing;
  for (const std::string& entry : names) listing += entry + "\r\n";
  std::string path = path_resolve(name);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  size_t done = 0;
  while (done < listing.size()) {
    ssize_t n = write(fd, listing.data() + done, listing.size() - done);
    if (n <= 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (done < listing.size()) unlink(path.c_str());  // an incomplete listing must not be read
}

std::string env_get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}
