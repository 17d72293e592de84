// Folders held through a load or a save: which folder a name stands for, a move into place that
// never replaces an entry, a folder whose name is swapped for a link while it is held, and a
// folder that may be written but not listed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "support/other_user.h"
#include "support/pipes_and_sockets.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class HeldFolders : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    fs::create_directory("outside");
    write_file("outside/user.txt", "the user's");
  }
  void TearDown() override {
    held_rename_refused_set(false);
    held_link_refused_set(false);
    held_write_step_set(nullptr);
    folder_release(folder_);
    TempFolder::TearDown();
  }
  // Every entry under a folder, as paths from it, sorted.
  static std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      paths.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  HeldFolder folder_;
};

// ---------------------------------------------------------------- the move into place

// Whatever stands under the target's name is never replaced, by the move or by its ways round
// on a file system that refuses such a move, and on one that makes no second name for a file
// either: the move fails, the source and the entry stay as they were, and so does what a link
// leads to. Where nothing stands there, the file moves in each way.
TEST_F(HeldFolders, TheMoveIntoPlaceNeverReplacesAnEntry) {
  struct Case {
    const char* why;
    void (*make)();  // what stands under "dir/t.map" before the move
    bool moved;
  } cases[] = {
      {"nothing", [] {}, true},
      {"an older file", [] { write_file("dir/t.map", "old"); }, false},
      {"a link to the user's file", [] { fs::create_symlink("../outside/user.txt", "dir/t.map"); },
       false},
      {"a link to nothing", [] { fs::create_symlink("../outside/none", "dir/t.map"); }, false},
      {"a folder", [] { fs::create_directory("dir/t.map"); }, false},
      {"a pipe", [] { ASSERT_TRUE(MakePipe("dir/t.map")); }, false},
  };
  const struct {
    const char* way;
    bool rename_refused, link_refused;
  } ways[] = {{"", false, false},
              {", by a second name", true, false},
              {", by a look and a plain move", true, true}};
  for (const auto& way : ways) {
    held_rename_refused_set(way.rename_refused);
    held_link_refused_set(way.link_refused);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.why) + way.way);
      fs::remove_all("dir");
      fs::create_directory("dir");
      c.make();
      const fs::file_type kind = fs::symlink_status("dir/t.map").type();
      write_file("dir/t.part", "new");
      ASSERT_TRUE(folder_hold("dir", folder_, HOLD_EXISTING));
      EXPECT_EQ(held_rename_new(folder_, "t.part", "t.map"), c.moved);
      folder_release(folder_);
      EXPECT_EQ(fs::exists("dir/t.part"), !c.moved);
      if (c.moved) {
        EXPECT_EQ(read_file("dir/t.map"), "new");
        EXPECT_EQ(fs::hard_link_count("dir/t.map"), 1u);
      } else {
        EXPECT_EQ(fs::symlink_status("dir/t.map").type(), kind);
        if (kind == fs::file_type::regular) {
          EXPECT_EQ(read_file("dir/t.map"), "old");
        }
        EXPECT_EQ(read_file("dir/t.part"), "new");
      }
      EXPECT_EQ(read_file("outside/user.txt"), "the user's");
      EXPECT_FALSE(fs::exists(fs::symlink_status("outside/none")));
      EXPECT_TRUE(error_log().empty());
    }
  }
}

// ---------------------------------------------------------------- which folder a name holds

TEST_F(HeldFolders, ARealFolderWinsOverALinkAndALinkAloneIsFollowed) {
  struct Case {
    const char* why;
    std::vector<std::string> real, links;  // folders, and links to "outside"
    const char* where;                     // where the file made lands
  } cases[] = {
      {"a real folder", {"TEXTURES"}, {}, "TEXTURES"},
      {"a real folder of other case", {"textures"}, {}, "textures"},
      {"a link alone: the user's own setup", {}, {"TEXTURES"}, "outside"},
      {"a link of other case alone", {}, {"Textures"}, "outside"},
      {"a link, and a real folder in other case", {"textures"}, {"TEXTURES"}, "textures"},
      {"a real folder, and a link in other case", {"TEXTURES"}, {"textures"}, "TEXTURES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* old : {"TEXTURES", "textures", "Textures"}) fs::remove_all(old);
    fs::remove("outside/t.png");
    for (const std::string& name : c.real) fs::create_directory(name);
    for (const std::string& name : c.links) fs::create_directory_symlink(fs::absolute("outside"), name);
    ASSERT_TRUE(folder_hold("TEXTURES", folder_, HOLD_MADE));
    const std::vector<uint8_t> bytes = Bytes("picture");
    EXPECT_EQ(held_file_write_new(folder_, "t.png", bytes.data(), bytes.size()), NEW_FILE_MADE);
    folder_release(folder_);
    EXPECT_EQ(read_file(std::string(c.where) + "/t.png"), "picture");
    EXPECT_TRUE(error_log().empty());
  }
}

TEST_F(HeldFolders, NothingUnderTheNameIsMadeOrLeftAndAFileInTheWayIsOneReport) {
  EXPECT_FALSE(folder_hold("TEXTURES", folder_, HOLD_EXISTING));
  EXPECT_TRUE(error_log().empty());
  EXPECT_FALSE(fs::exists("TEXTURES"));
  ASSERT_TRUE(folder_hold("TEXTURES", folder_, HOLD_MADE));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status("TEXTURES")));
  folder_release(folder_);
  write_file("MAP", "a file");
  EXPECT_FALSE(folder_hold("MAP", folder_, HOLD_MADE));
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_last(), ERR_PATH_ACCESS);
  EXPECT_EQ(read_file("MAP"), "a file");
}

// The scratch folder keeps its own rule: a link under its name goes itself, and a real folder is
// made and held, never the folder the link led to.
TEST_F(HeldFolders, AScratchFolderIsHeldOnlyAsARealFolder) {
  fs::create_directory_symlink(fs::absolute("outside"), "SWAPP");
  ASSERT_TRUE(folder_hold("SWAPP", folder_, HOLD_REAL));
  const std::vector<uint8_t> bytes = Bytes("picture");
  EXPECT_EQ(held_file_write_new(folder_, "user.txt", bytes.data(), bytes.size(), true),
            NEW_FILE_MADE);
  EXPECT_TRUE(fs::is_directory(fs::symlink_status("SWAPP")));
  EXPECT_EQ(read_file("SWAPP/user.txt"), "picture");
  // Put under a texture's name after the listing: it goes too, the link itself.
  ASSERT_TRUE(held_list(folder_));
  fs::create_symlink(fs::absolute("outside/user.txt"), "SWAPP/late.png");
  EXPECT_EQ(held_file_write_new(folder_, "late.png", bytes.data(), bytes.size(), true),
            NEW_FILE_MADE);
  EXPECT_EQ(read_file("SWAPP/late.png"), "picture");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("SWAPP/late.png")));
  EXPECT_EQ(Tree("outside"), std::vector<std::string>{"user.txt"});
  EXPECT_EQ(read_file("outside/user.txt"), "the user's");
  EXPECT_TRUE(error_log().empty());
}

// Only the entry of the scratch folder's exact name is the program's own to remove; an entry of
// other letter case that is no folder is the user's and stays beside the folder made (a link
// too, with what it leads to), and a real folder of any letter case is used as it stands.
TEST_F(HeldFolders, AScratchFolderLeavesEntriesOfOtherCaseToTheUser) {
  enum Kind { FILE, FOLDER, LINK };
  struct Entry {
    const char* name;
    Kind kind;
  };
  struct Case {
    const char* why;
    std::vector<Entry> before;
    const char* held;                // where the file written lands
    std::vector<std::string> after;  // the entries of the name left, each as Describe says
  } cases[] = {
      {"a file of other case beside the folder",
       {{"Swapp", FILE}, {"SWAPP", FOLDER}},
       "SWAPP",
       {"SWAPP/", "Swapp: the user's Swapp"}},
      {"a file of other case alone", {{"swapp", FILE}}, "SWAPP", {"SWAPP/", "swapp: the user's swapp"}},
      {"a link of other case to the user's folder",
       {{"Swapp", LINK}},
       "SWAPP",
       {"SWAPP/", "Swapp -> outside"}},
      {"a folder of other case alone", {{"swapp", FOLDER}}, "swapp", {"swapp/"}},
      {"a folder and a file, both of other case",
       {{"swapp", FOLDER}, {"Swapp", FILE}},
       "swapp",
       {"Swapp: the user's Swapp", "swapp/"}},
      {"a file of the exact name", {{"SWAPP", FILE}}, "SWAPP", {"SWAPP/"}},
      {"a file of the exact name beside a folder of other case",
       {{"SWAPP", FILE}, {"swapp", FOLDER}},
       "swapp",
       {"swapp/"}},
  };
  // An entry of the scratch folder's name in any case: "NAME/" for a real folder, "NAME: bytes"
  // for a file, "NAME -> where" for a link.
  const auto describe = [](const std::string& name) {
    const fs::file_status st = fs::symlink_status(name);
    if (fs::is_directory(st)) return name + "/";
    if (fs::is_symlink(st)) return name + " -> " + fs::read_symlink(name).filename().string();
    return name + ": " + read_file(name);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* old : {"SWAPP", "Swapp", "swapp"}) fs::remove_all(old);
    for (const Entry& e : c.before) {
      switch (e.kind) {
        case FILE: write_file(e.name, std::string("the user's ") + e.name); break;
        case FOLDER: fs::create_directory(e.name); break;
        case LINK: fs::create_directory_symlink(fs::absolute("outside"), e.name); break;
      }
    }
    ASSERT_TRUE(folder_hold("SWAPP", folder_, HOLD_REAL));
    const std::vector<uint8_t> bytes = Bytes("picture");
    EXPECT_EQ(held_file_write_new(folder_, "t.png", bytes.data(), bytes.size(), true),
              NEW_FILE_MADE);
    folder_release(folder_);
    EXPECT_EQ(read_file(std::string(c.held) + "/t.png"), "picture");
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename() != "outside") after.push_back(describe(e.path().filename()));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(Tree("outside"), std::vector<std::string>{"user.txt"});
    EXPECT_EQ(read_file("outside/user.txt"), "the user's");
    EXPECT_TRUE(error_log().empty());
  }
}

// ---------------------------------------------------------------- a folder swapped while held

// The name of the held folder given to a link to the user's folder after the first file: every
// later create, replace, removal and move is made in the folder held, and the user's folder
// keeps its files byte for byte.
TEST_F(HeldFolders, AFolderSwappedForALinkWhileHeldChangesNothingOutside) {
  write_file("outside/b.png", "the user's b");
  write_file("outside/c.png", "the user's c");
  fs::create_directory("dir");
  ASSERT_TRUE(folder_hold("dir", folder_, HOLD_MADE));
  ASSERT_TRUE(held_list(folder_));
  int made = 0;
  held_write_step_set([&made](const std::string&) {
    if (++made != 1) return;
    fs::rename("dir", "aside");
    fs::create_directory_symlink(fs::absolute("outside"), "dir");
  });
  const std::vector<uint8_t> bytes = Bytes("picture");
  EXPECT_EQ(held_file_write_new(folder_, "a.png", bytes.data(), bytes.size()), NEW_FILE_MADE);
  ASSERT_TRUE(fs::is_symlink("dir"));
  EXPECT_EQ(held_file_write_new(folder_, "b.png", bytes.data(), bytes.size()), NEW_FILE_MADE);
  EXPECT_EQ(held_file_write_new(folder_, "c.png", bytes.data(), bytes.size(), true),
            NEW_FILE_MADE);
  EXPECT_FALSE(held_file_match(folder_, "user.txt", bytes.data(), bytes.size()).regular);
  const int number = file_number_next();
  ASSERT_EQ(held_file_create_new(folder_, "d.part", number), NEW_FILE_MADE);
  file_close(number);
  EXPECT_TRUE(held_rename_new(folder_, "d.part", "user.txt"));
  EXPECT_TRUE(held_remove(folder_, "a.png"));
  EXPECT_FALSE(held_remove(folder_, "b.png.gone"));
  folder_release(folder_);
  EXPECT_EQ(Tree("outside"), (std::vector<std::string>{"b.png", "c.png", "user.txt"}));
  EXPECT_EQ(read_file("outside/user.txt"), "the user's");
  EXPECT_EQ(read_file("outside/b.png"), "the user's b");
  EXPECT_EQ(read_file("outside/c.png"), "the user's c");
  EXPECT_EQ(Tree("aside"), (std::vector<std::string>{"b.png", "c.png", "user.txt"}));
  EXPECT_TRUE(error_log().empty());
}

// ---------------------------------------------------------------- entries and what they are

// A link in the held folder is an entry in use, never followed: it holds no bytes of a match
// and is not read; a file with a second name elsewhere is no file of one name.
TEST_F(HeldFolders, EntriesAreLookedAtThemselves) {
  fs::create_directory("dir");
  write_file("dir/mine.png", "picture");
  fs::create_symlink(fs::absolute("outside/user.txt"), "dir/link.png");
  fs::create_hard_link("outside/user.txt", "dir/hard.png");
  fs::create_directory("dir/folder.png");
  ASSERT_TRUE(folder_hold("dir", folder_, HOLD_EXISTING));
  const std::vector<uint8_t> user = Bytes("the user's"), picture = Bytes("picture");
  EXPECT_TRUE(held_file_match(folder_, "mine.png", picture.data(), picture.size()).same);
  EXPECT_FALSE(held_file_match(folder_, "link.png", user.data(), user.size()).regular);
  EXPECT_EQ(held_entry_kind(folder_, "mine.png"), ENTRY_FILE);
  EXPECT_EQ(held_entry_kind(folder_, "link.png"), ENTRY_OTHER);
  EXPECT_EQ(held_entry_kind(folder_, "hard.png"), ENTRY_OTHER);
  EXPECT_EQ(held_entry_kind(folder_, "folder.png"), ENTRY_OTHER);
  EXPECT_EQ(held_entry_kind(folder_, "none.png"), ENTRY_NONE);
  std::vector<uint8_t> read;
  EXPECT_TRUE(held_file_read(folder_, "mine.png", read, 100));
  EXPECT_EQ(read, picture);
  EXPECT_FALSE(held_file_read(folder_, "mine.png", read, 3));
  EXPECT_FALSE(held_file_read(folder_, "link.png", read, 100));
  EXPECT_TRUE(read.empty());
  ASSERT_TRUE(held_list(folder_));
  std::vector<std::string> named;
  EXPECT_TRUE(held_entries_named(folder_, "MINE.PNG", named));
  EXPECT_EQ(named, std::vector<std::string>{"mine.png"});
  EXPECT_EQ(held_file_write_new(folder_, "Link.PNG", user.data(), user.size()), NEW_FILE_IN_USE);
  EXPECT_FALSE(held_remove(folder_, "folder.png"));
  EXPECT_TRUE(fs::is_directory("dir/folder.png"));
  EXPECT_EQ(read_file("outside/user.txt"), "the user's");
}

// A folder that may be written and passed through but not read: its listing is no answer, and
// each name is asked for by itself. Run as a user whom the folder's mode stops.
TEST_F(HeldFolders, AFolderThatCannotBeListedAnswersForEachNameItself) {
  fs::create_directory("drop");
  write_file("drop/old.MAP", "old map");
  fs::permissions("drop", fs::perms(0333));
  const OtherUserRun run = RunAsOtherUser([] {
    if (access("drop", R_OK) == 0) return std::string("skip");
    std::string why;
    HeldFolder f;
    if (!folder_hold("drop", f, HOLD_EXISTING)) return std::string("not held");
    if (held_list(f)) why += "listed; ";
    std::vector<std::string> named;
    if (!held_entries_named(f, "old.MAP", named) || named != std::vector<std::string>{"old.MAP"})
      why += "old.MAP not seen; ";
    if (!held_entries_named(f, "new.MAP", named) || !named.empty()) why += "new.MAP seen; ";
    const std::vector<uint8_t> bytes = Bytes("new map");
    if (held_file_write_new(f, "old.MAP", bytes.data(), bytes.size()) != NEW_FILE_IN_USE)
      why += "old.MAP not in use; ";
    if (held_file_write_new(f, "x.part", bytes.data(), bytes.size()) != NEW_FILE_MADE)
      why += "x.part not made; ";
    if (held_rename_new(f, "x.part", "old.MAP")) why += "old.MAP replaced; ";
    if (!held_rename_new(f, "x.part", "new.MAP")) why += "new.MAP not moved; ";
    folder_release(f);
    if (!error_log().empty()) why += "a box was raised; ";
    return why;
  });
  fs::permissions("drop", fs::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(read_file("drop/old.MAP"), "old map");
  EXPECT_EQ(read_file("drop/new.MAP"), "new map");
}

}  // namespace
