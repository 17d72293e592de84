// Shared by the file operations: the numbered error for a host failure on a resolved path.
#pragma once

#include <string>
#include <vector>

// 53 when the name is missing from an existing folder, 76 when the folder is missing,
// 70 when access is refused (a folder opened as a file included), 75 otherwise.
int path_error(int host_error, const std::string& path);

// Where a name would stand: the host path of its folder ("" for the current one) and its last
// component as written.
struct PathPlace {
  std::string folder;
  std::string entry;
};
PathPlace path_place(const std::string& name);

// Every entry of an open folder but "." and ".."; the folder is closed. False when it cannot
// be read as a folder.
bool folder_entries(int fd, std::vector<std::string>& names);

// Every entry of `folder` ("" for the current one) whose name matches `component` without
// regard to letter case, in sorted order; none when the folder cannot be read.
std::vector<std::string> folder_entries_of_any_case(const std::string& folder,
                                                    const std::string& component);

// The entry of `folder` ("" for the current one) whose name differs from `component` only in
// letter case, the first of them in sorted order; "" when there is none.
std::string folder_entry_of_other_case(const std::string& folder, const std::string& component);

// A folder the system gave (the current directory, the program's folder) as a host path: the
// names built on it keep it as it stands, "\" included.
void path_system_folder_note(const std::string& host_path);
// The length of the longest noted folder that `name` begins with as a whole (followed by a
// separator or by nothing); 0 when none.
size_t path_system_folder_length(const std::string& name);
