// Shared by the file operations: the numbered error for a host failure on a resolved path.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// 53 when the name is missing from an existing folder, 76 when the folder is missing,
// 70 when access is refused (a read-only file system and a folder opened as a file included),
// 67 when the process or the system has no more files to open, 75 otherwise.
int path_error(int host_error, const std::string& path);
// mkdirat, or the refusal folder_make_refused_set gives (-1, errno set).
int folder_make_at(int parent, const std::string& entry);
// The numbered error for a folder that could not be made at `path`.
int folder_make_error(int host_error, const std::string& path);

// Writes `count` bytes at offset `at` of an open file, going on after an interrupted write;
// false when the host refused some of them. `written`, when given, says how many went.
bool host_write_at(int fd, const void* bytes, size_t count, int64_t at, size_t* written = nullptr);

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

// file_match of a descriptor opened for reading (-1: nothing opened), which it closes.
FileMatch file_match_open(int fd, const uint8_t* bytes, size_t count);

// file_write_new_at for an entry of an open folder (AT_FDCWD for a host path); `host_path`
// names it in the numbered error.
NewFile file_write_new_in(int folder, const std::string& entry, const std::string& host_path,
                          const uint8_t* bytes, size_t count);

// Removes every entry of the held folder that a name stands for in any letter case, each the
// entry itself; false, after raising its numbered error, when one cannot be removed (a folder).
bool held_name_clear(HeldFolder& folder, const std::string& entry);

// Notes an entry as standing in the held folder's Entries.
void held_note(HeldFolder& folder, const std::string& entry);

// The test step of held_write_step_set, after a file made in a held folder.
void held_step_run(const std::string& entry);
// A folder the system gave (the current directory, the program's folder) as a host path: the
// names built on it keep it as it stands, "\" included.
void path_system_folder_note(const std::string& host_path);
// The length of the longest noted folder that `name` begins with as a whole (followed by a
// separator or by nothing); 0 when none.
size_t path_system_folder_length(const std::string& name);

// The program's folder held since start-up (program_folder.cpp). The length of its path that
// `name` begins with as a whole (followed by a separator or by nothing); 0 when none is held.
size_t program_folder_length(const std::string& name);
// Its path as found at start-up.
const std::string& program_folder_path();
// Whether the current directory is that folder itself.
bool program_folder_current();
// A host path that reaches the folder itself, whatever its name by now: "" when it is the
// current directory.
std::string program_folder_host();
// Makes the folder current again through the descriptor; false when it cannot be entered.
bool program_folder_return();
