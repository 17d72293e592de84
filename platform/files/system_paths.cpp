// Folders as the system names them. The current directory and the program's folder may hold
// a "\" in a component's name; only the names the programs add to them take "\" for a
// separator, so such a folder is kept apart from the rest of a path.
#include <string>
#include <vector>

#include "platform/files/paths.h"

namespace {

// The folders the system gave, latest last. A path built from one of them may be resolved
// long after the current directory moved on (the file picker comes back to where it started),
// so a few are kept rather than only the latest.
constexpr size_t SystemFoldersKept = 8;
std::vector<std::string> system_folders;

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

void path_system_folder_note(const std::string& host_path) {
  // Without a "\" the folder reads the same either way.
  if (host_path.empty() || host_path[0] != '/' || host_path.find('\\') == std::string::npos)
    return;
  std::erase(system_folders, host_path);
  if (system_folders.size() == SystemFoldersKept) system_folders.erase(system_folders.begin());
  system_folders.push_back(host_path);
}

size_t path_system_folder_length(const std::string& name) {
  size_t longest = 0;
  for (const std::string& folder : system_folders) {
    if (folder.size() <= longest || name.compare(0, folder.size(), folder) != 0) continue;
    if (name.size() == folder.size() || is_separator(name[folder.size()]))
      longest = folder.size();
  }
  return longest;
}
