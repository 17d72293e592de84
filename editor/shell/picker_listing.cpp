// The file picker's listing: the names of one folder, and the names offered, grouped by
// ending. The folder is only read: a folder of maps the user may not write into is listed
// like any other, and nothing of the user's is replaced by a listing that nothing reads.
#include <utility>
#include <vector>

#include "editor/shell/file_picker.h"

namespace {

void StoreNames(std::vector<std::string>& from, Array1<std::string>& to) {
  array_redim(to, 0, static_cast<int>(from.size()) - 1);
  for (size_t i = 0; i < from.size(); ++i) to(static_cast<int>(i)) = std::move(from[i]);
}

// Inside the folder: its names in listing order, then one empty entry.
bool ReadListing(Array1<std::string>& names) {
  std::vector<std::string> lines;
  if (!dir_list(lines)) return false;
  lines.emplace_back();
  StoreNames(lines, names);
  return true;
}

std::string Ending(const std::string& name) {
  if (name.size() < 3) return "";
  std::string ending = name.substr(name.size() - 3);
  for (char& c : ending)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ending;
}

}  // namespace

bool ListFolder(const std::string& folder, Array1<std::string>& names) {
  array_redim(names, 0, -1);
  if (!dir_exists(folder)) dir_make(folder);
  if (!dir_exists(folder)) return false;
  // Back by the whole path, not by "..": a folder reached through a link has another parent.
  // The program's folder is entered again through the descriptor held since start-up, so a
  // folder renamed meanwhile, and something else put under its old name, change nothing.
  const std::string start = dir_current();
  const size_t errors = error_log().size();
  dir_change(folder);
  if (error_log().size() != errors) return false;
  const bool listed = ReadListing(names);
  dir_change(start);
  return listed;
}

void BuildPickList(const std::string& kind, const Array1<std::string>& names,
                   Array1<std::string>& list) {
  std::vector<std::string> endings(names.data.size());
  for (size_t i = 0; i < names.data.size(); ++i) endings[i] = Ending(names.data[i]);
  std::vector<std::string> picked;
  for (size_t g = 0; g + 3 <= kind.size(); g += 3) {
    const std::string group = kind.substr(g, 3);
    for (size_t i = 0; i < names.data.size(); ++i)
      if (endings[i] == group) picked.push_back(names.data[i]);
  }
  if (picked.size() < 2) picked.emplace_back();
  StoreNames(picked, list);
}
