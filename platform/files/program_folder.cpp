// The program's own folder, held open from start-up. The programs build names on its path
// (dir_current), but a path is looked up again at every use: once the folder is renamed it
// leads to whatever has been put under the old name, and once it is removed to nothing. Names
// that begin with the path are therefore reached through the descriptor taken at start-up, so
// the folder stays the one the program found, under whatever name it has by now, and a removed
// one has nothing made in it or anywhere else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/files/paths.h"
#include "platform/platform.h"

namespace {

struct ProgramFolder {
  int descriptor = -1;
  std::string path;  // as found at start-up, with no closing separator
};
ProgramFolder program;

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

void program_folder_hold(const std::string& host_path) {
  if (program.descriptor >= 0) close(program.descriptor);
  program = ProgramFolder{};
  if (host_path.empty()) return;
  const int fd = open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (fchdir(fd) != 0) {
    close(fd);
    return;
  }
  program.descriptor = fd;
  program.path = host_path;
  while (program.path.size() > 1 && program.path.back() == '/') program.path.pop_back();
  path_system_folder_note(program.path);
}

void program_folder_enter(const char* argv0) {
  std::string file;
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) {
    file.assign(buffer.data(), static_cast<size_t>(n));
  } else if (argv0 && std::string(argv0).find('/') != std::string::npos) {
    if (char* real = realpath(argv0, nullptr)) {
      file = real;
      std::free(real);
    }
  }
  const size_t slash = file.find_last_of('/');
  if (slash == std::string::npos) return;
  program_folder_hold(slash == 0 ? "/" : file.substr(0, slash));
}

size_t program_folder_length(const std::string& name) {
  const std::string& path = program.path;
  if (program.descriptor < 0 || name.compare(0, path.size(), path) != 0) return 0;
  if (name.size() == path.size() || is_separator(name[path.size()])) return path.size();
  return 0;
}

const std::string& program_folder_path() { return program.path; }

// The current directory itself, not "." looked up in it, which a folder that may not be passed
// refuses.
bool program_folder_current() {
  struct stat here, held;
  return program.descriptor >= 0 && fstatat(AT_FDCWD, "", &here, AT_EMPTY_PATH) == 0 &&
         fstat(program.descriptor, &held) == 0 && here.st_dev == held.st_dev &&
         here.st_ino == held.st_ino;
}

// The current folder needs no name at all, which spares the lookup through /proc. Elsewhere
// (only while the file picker lists one of its folders) the descriptor's own entry in /proc
// leads to the folder itself, wherever it now stands.
std::string program_folder_host() {
  if (program_folder_current()) return "";
  return "/proc/self/fd/" + std::to_string(program.descriptor);
}

bool program_folder_return() {
  return program.descriptor >= 0 && fchdir(program.descriptor) == 0;
}
