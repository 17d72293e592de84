// The program's folder held from start-up, then renamed (something else put under its old
// name) or removed while the program runs: names built on its path, relative names and the
// way back from a listed subfolder all stay in the folder the program found, and nothing is
// made anywhere else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using CurrentFolder = TempFolder;

class ProgramFolder : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    program_ = folder_ + "/prog";
    moved_ = folder_ + "/moved";
    fs::create_directories(program_ + "/map");
    write_file(program_ + "/editor.ini", "settings");
    program_folder_hold(program_);
    ASSERT_EQ(dir_current(), program_);
  }
  // The program's folder renamed; its old name given to `occupant` (a folder or a link to one).
  void Rename(bool link) {
    fs::rename(program_, moved_);
    if (link) {
      fs::create_directories(folder_ + "/other");
      fs::create_directory_symlink(folder_ + "/other", program_);
    } else {
      fs::create_directory(program_);
    }
  }
  // Whether the current directory is the renamed folder.
  bool InMoved() const {
    struct stat here, there;
    return stat(".", &here) == 0 && stat(moved_.c_str(), &there) == 0 &&
           here.st_ino == there.st_ino && here.st_dev == there.st_dev;
  }
  static bool Empty(const std::string& folder) { return fs::is_empty(fs::canonical(folder)); }

  std::string program_, moved_;
};

// The old name given to another folder, or to a link to one.
class RenamedProgramFolder : public ProgramFolder, public testing::WithParamInterface<bool> {};

TEST_P(RenamedProgramFolder, NamesBuiltOnItsPathStayInIt) {
  const std::string here = dir_current();
  Rename(GetParam());
  EXPECT_EQ(dir_current(), here) << "the path found at start-up, which names resolve through";
  EXPECT_TRUE(dir_exists(here + "\\MAP"));
  EXPECT_TRUE(file_exists(here + "\\EDITOR.INI"));
  HeldFolder map;
  ASSERT_TRUE(folder_hold(here + "\\MAP", map, HOLD_MADE));
  EXPECT_EQ(held_file_write_new(map, "where.MAP", {}, 0), NEW_FILE_MADE);
  folder_release(map);
  dir_make(here + "\\TEXTURES");
  file_open(here + "\\textures\\t.png", FILE_OUTPUT, 1);
  file_print(1, "t");
  file_close(1);
  file_open("editor.ini", FILE_OUTPUT, 2);  // relative: the current folder
  file_print(2, "new");
  file_close(2);
  EXPECT_TRUE(error_log().empty());
  EXPECT_TRUE(fs::is_regular_file(moved_ + "/map/where.MAP"));
  EXPECT_EQ(read_file(moved_ + "/TEXTURES/t.png"), "t\r\n");
  EXPECT_EQ(read_file(moved_ + "/editor.ini"), "new\r\n");
  EXPECT_TRUE(Empty(program_)) << "nothing is made in what now stands under the old name";
}

// The file picker's listing: into a subfolder, then back to the folder it started in.
TEST_P(RenamedProgramFolder, AListingComesBackToItThroughItsDescriptor) {
  const std::string start = dir_current();
  dir_change("MAP");
  Rename(GetParam());
  dir_change(start);
  EXPECT_TRUE(error_log().empty());
  EXPECT_TRUE(InMoved());
  EXPECT_EQ(dir_current(), start);
  // Back through "..", the current folder is the program's own again, however it was reached.
  dir_change("MAP");
  dir_change("..");
  EXPECT_TRUE(InMoved());
  EXPECT_EQ(dir_current(), start);
  EXPECT_TRUE(Empty(program_));
}

// While the current folder is a subfolder, names built on the program's path still reach it.
TEST_P(RenamedProgramFolder, NamesReachItWhileASubfolderIsCurrent) {
  const std::string here = dir_current();
  dir_change("MAP");
  Rename(GetParam());
  file_open(here + "\\EDITOR.INI", FILE_INPUT, 1);
  EXPECT_EQ(file_read_line(1), "settings");
  file_close(1);
  EXPECT_TRUE(error_log().empty());
  dir_change(here);
}

INSTANTIATE_TEST_SUITE_P(Occupants, RenamedProgramFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "Link" : "Folder");
                         });

// Removed while held: a write built on its path fails with one report, and nothing is made at
// the root, under the old name, or in a folder made under it since.
TEST_F(ProgramFolder, RemovedItIsWrittenNowhere) {
  const bool root_had_map = fs::exists("/MAP") || fs::exists("/map");
  const std::string here = dir_current();
  fs::remove_all(program_);
  EXPECT_EQ(dir_current(), here);
  for (const bool occupied : {false, true}) {
    SCOPED_TRACE(occupied ? "another folder under the old name" : "nothing under the old name");
    if (occupied) fs::create_directory(program_);
    error_log_clear();
    HeldFolder map;
    EXPECT_FALSE(folder_hold(here + "\\MAP", map, HOLD_MADE));
    EXPECT_EQ(error_log().size(), 1u);
    error_log_clear();
    file_open("editor.ini", FILE_OUTPUT, 1);
    EXPECT_EQ(error_log().size(), 1u);
    file_close(1);
    if (occupied) {
      EXPECT_TRUE(Empty(program_));
    }
  }
  if (!root_had_map) {
    const bool made = fs::exists("/MAP");
    std::error_code ignored;
    fs::remove("/MAP", ignored);
    EXPECT_FALSE(made) << "a map folder made at the root";
  }
}

// With no program folder held, a current folder that was removed is never named as the root.
TEST_F(CurrentFolder, RemovedItIsNeverTheRoot) {
  const bool root_had_map = fs::exists("/MAP") || fs::exists("/map");
  fs::create_directory("gone");
  fs::current_path("gone");
  fs::remove(folder_ + "/gone");
  const std::string here = dir_current();
  EXPECT_NE(here, "");
  HeldFolder map;
  EXPECT_FALSE(folder_hold(here + "\\MAP", map, HOLD_MADE));
  EXPECT_EQ(error_log().size(), 1u);
  if (!root_had_map) {
    const bool made = fs::exists("/MAP");
    std::error_code ignored;
    fs::remove("/MAP", ignored);
    EXPECT_FALSE(made) << "a map folder made at the root";
  }
}

}  // namespace
