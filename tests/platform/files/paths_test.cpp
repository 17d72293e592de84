#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "support/deadline_run.h"
#include "support/other_user.h"
#include "support/pipes_and_sockets.h"
#include "support/temp_folder.h"

namespace {

using Paths = TempFolder;
namespace fs = std::filesystem;

TEST_F(Paths, EveryWayOfWritingAFolderReachesIt) {
  fs::create_directory("map");
  write_file("map/b003.map", "MAP3D");
  std::string here = dir_current();
  const std::string names[] = {"MAP", "map", "Map\\", "map/", here + "\\MAP\\", here + "\\map\\",
                               here + "/map", "./MAP", "MAP\\\\"};
  for (const std::string& name : names) {
    EXPECT_TRUE(dir_exists(name)) << name;
    EXPECT_FALSE(file_exists(name)) << name;
  }
  EXPECT_TRUE(file_exists("MAP\\B003.MAP"));
  EXPECT_TRUE(file_exists(here + "\\MAP\\b003.MAP"));
  EXPECT_TRUE(file_exists("map/b003.map"));
  EXPECT_FALSE(dir_exists("MAP\\B003.MAP"));
  EXPECT_EQ(path_resolve("MAP\\B003.MAP"), "map/b003.map");
  EXPECT_EQ(path_resolve(here + "\\MAP\\"), folder_ + "/map");
}

TEST_F(Paths, NewComponentsKeepTheirCase) {
  fs::create_directory("Textures");
  EXPECT_EQ(path_resolve("TEXTURES\\New\\Sub.PNG"), "Textures/New/Sub.PNG");
  EXPECT_EQ(path_resolve("textures\\Rotated_texture 0.PNG"), "Textures/Rotated_texture 0.PNG");
  file_open("TEXTURES\\Wall.PNG", FILE_OUTPUT, 1);
  file_close(1);
  EXPECT_TRUE(fs::is_regular_file("Textures/Wall.PNG"));
  EXPECT_EQ(path_resolve("textures/WALL.png"), "Textures/Wall.PNG");
}

TEST_F(Paths, AnExactMatchIsPreferredOverOneOfOtherCase) {
  write_file("a.txt", "lower");
  write_file("A.txt", "upper");
  EXPECT_EQ(path_resolve("a.txt"), "a.txt");
  EXPECT_EQ(path_resolve("A.txt"), "A.txt");
  EXPECT_EQ(path_resolve("a.TXT"), "A.txt");  // first in sorted order
}

// Names of a folder change under the program: by its own file operations and by others,
// before and after the folder was first searched for a name of other case.
TEST_F(Paths, ChangesToAFolderAreSeenWhoeverMakesThem) {
  fs::create_directory("tex");
  EXPECT_EQ(path_resolve("TEX\\NEW.png"), "tex/NEW.png");  // not there yet
  write_file("tex/new.png", "made outside");
  EXPECT_EQ(path_resolve("TEX\\NEW.png"), "tex/new.png");
  fs::rename("tex/new.png", "tex/New.png");
  EXPECT_EQ(path_resolve("tex\\NEW.PNG"), "tex/New.png");
  fs::remove("tex/New.png");
  EXPECT_EQ(path_resolve("tex\\NEW.PNG"), "tex/NEW.PNG");

  // A name of other case that sorts first takes over from the one found before.
  write_file("tex/b.txt", "");
  EXPECT_EQ(path_resolve("tex/B.TXT"), "tex/b.txt");
  write_file("tex/B.txt", "");
  EXPECT_EQ(path_resolve("tex/b.TXT"), "tex/B.txt");
  file_delete("TEX\\B.txt");
  EXPECT_EQ(path_resolve("tex/b.TXT"), "tex/b.txt");

  // The folder itself replaced by another of the same name.
  fs::remove_all("tex");
  fs::create_directory("Tex");
  write_file("Tex/Other.png", "");
  EXPECT_EQ(path_resolve("TEX\\b.TXT"), "Tex/b.TXT");
  EXPECT_EQ(path_resolve("TEX\\other.PNG"), "Tex/Other.png");
  EXPECT_TRUE(file_exists("tex\\OTHER.png"));
}

// The answer from the kept names equals a fresh sorted listing's after every change, in
// more folders than are kept at once, changed through the platform and from outside.
TEST_F(Paths, KeptNamesAnswerAsAFreshListing) {
  const std::vector<std::string> spellings = {"a.png", "A.png", "a.PNG", "A.PNG", "b.bmp",
                                              "B.bmp", "b.BMP", "ab",    "AB",    "aB"};
  auto listed = [](const std::string& folder, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    if (std::find(names.begin(), names.end(), name) != names.end()) return folder + "/" + name;
    for (const std::string& n : names)
      if (string_upper(n) == string_upper(name)) return folder + "/" + n;
    return folder + "/" + name;
  };
  const int folders = 20;
  for (int f = 0; f < folders; ++f) fs::create_directory("f" + std::to_string(f));
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 600; ++step) {
    const std::string folder = "f" + std::to_string(next(folders));
    const std::string name = spellings[next(static_cast<uint32_t>(spellings.size()))];
    const std::string other = spellings[next(static_cast<uint32_t>(spellings.size()))];
    const std::string path = folder + "/" + name;
    switch (next(5)) {
      case 0: write_file(path, ""); break;
      case 1: fs::remove(path); break;
      case 2:
        if (fs::exists(path)) fs::rename(path, folder + "/" + other);
        break;
      case 3:
        file_open(folder + "\\" + name, FILE_OUTPUT, 1);  // may take an entry of other case
        file_close(1);
        break;
      case 4:
        if (file_exists(folder + "\\" + name)) file_delete(folder + "\\" + name);
        break;
    }
    for (const std::string& asked : spellings)
      ASSERT_EQ(path_resolve(folder + "\\" + asked), listed(folder, asked)) << "step " << step;
  }
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Paths, LeadingSeparatorStartsAtTheRoot) {
  EXPECT_EQ(path_resolve("\\tmp"), "/tmp");
  EXPECT_EQ(path_resolve("\\fonts\\arial.ttf"), "/fonts/arial.ttf");
  EXPECT_EQ(path_resolve(""), "");
  EXPECT_EQ(path_resolve(".."), "..");
}

TEST_F(Paths, CurrentFolderIsAbsoluteWithoutClosingSeparator) {
  std::string here = dir_current();
  EXPECT_EQ(here, fs::canonical(folder_).string());
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here[0], '/');
  EXPECT_NE(here.back(), '/');
}

TEST_F(Paths, ChangingFolderAndBack) {
  fs::create_directory("Map");
  std::string here = dir_current();
  dir_change("MAP");
  EXPECT_EQ(dir_current(), here + "/Map");
  dir_change("..");
  EXPECT_EQ(dir_current(), here);
  EXPECT_TRUE(error_log().empty());
  dir_change("nowhere");
  EXPECT_EQ(error_last(), ERR_PATH_NOT_FOUND);
  EXPECT_EQ(dir_current(), here);
}

// A folder the system gives whose name holds a "\\", beside the folder its name would be with
// "/" for the "\\": names built on the current folder reach the real one, and only the names
// added to it take "\\" for a separator.
TEST_F(Paths, AFolderTheSystemGivesKeepsItsBackslash) {
  fs::create_directories("bs/x");
  fs::create_directories("bs\\x/Map");
  write_file("bs\\x/Map/a.map", "MAP3D");
  fs::current_path("bs\\x");
  const std::string here = dir_current();
  ASSERT_EQ(here, folder_ + "/bs\\x");
  const struct {
    std::string name, host;
  } cases[] = {
      {here, here},
      {here + "\\", here},
      {here + "\\MAP\\A.MAP", here + "/Map/a.map"},
      {here + "/map\\new.map", here + "/Map/new.map"},
      {here + "\\Textures\\", here + "/Textures"},
      {"MAP\\a.map", "Map/a.map"},               // a name the program adds, as before
      {folder_ + "/bs\\xy", folder_ + "/bs/xy"},  // begins as the folder, but is another name
  };
  for (const auto& c : cases) EXPECT_EQ(path_resolve(c.name), c.host) << c.name;

  EXPECT_TRUE(file_exists(here + "\\MAP\\a.map"));
  EXPECT_TRUE(dir_exists(here + "\\MAP"));
  EXPECT_EQ(folder_entries_named(here + "\\MAP\\A.map"), std::vector<std::string>{"a.map"});
  EXPECT_EQ(folder_entries_named(here), std::vector<std::string>{"bs\\x"});
  dir_change("MAP");
  dir_change(here);  // back by the whole path, as the file picker comes back
  EXPECT_EQ(dir_current(), here);
  file_open(here + "\\MAP\\new.map", FILE_OUTPUT, 1);
  file_close(1);
  dir_make(here + "\\TEXTURES");
  EXPECT_TRUE(error_log().empty());
  EXPECT_TRUE(fs::is_regular_file(folder_ + "/bs\\x/Map/new.map"));
  EXPECT_TRUE(fs::is_directory(folder_ + "/bs\\x/TEXTURES"));
  EXPECT_TRUE(fs::is_empty(folder_ + "/bs/x"));
}

TEST_F(Paths, MakingFolders) {
  dir_make("TEXTURES");
  EXPECT_TRUE(fs::is_directory("TEXTURES"));
  EXPECT_TRUE(error_log().empty());
  dir_make("textures");  // the same folder by case-blind matching
  EXPECT_EQ(error_last(), ERR_PATH_ACCESS);
  write_file("SWAPP", "a file in the way");
  error_log_clear();
  dir_make("swapp");
  EXPECT_EQ(error_last(), ERR_PATH_ACCESS);
  error_log_clear();
  dir_make("no\\such\\folder");
  EXPECT_EQ(error_last(), ERR_PATH_NOT_FOUND);
  error_log_clear();
  dir_make("SWAPP\\inside");
  EXPECT_EQ(error_last(), ERR_PATH_NOT_FOUND);
  EXPECT_EQ(error_log().size(), 1u);
}

std::vector<int> error_numbers() {
  std::vector<int> numbers;
  for (const ErrorRecord& r : error_log()) numbers.push_back(r.number);
  return numbers;
}

// A folder that cannot be made names the host's cause, whichever call makes it: never "Path not
// found" for a folder that is there to make it in.
TEST_F(Paths, FoldersThatCannotBeMadeNameTheirCause) {
  const struct {
    const char* what;
    int host_error;
    int error;
  } causes[] = {
      {"a read-only file system", EROFS, ERR_PERMISSION},
      {"a folder that may not be written", EACCES, ERR_PERMISSION},
      {"a full disk", ENOSPC, ERR_PATH_ACCESS},
      {"no folder to make it in", ENOENT, ERR_PATH_NOT_FOUND},
  };
  const auto hold = [](const char* name, FolderHold how) {
    HeldFolder folder;
    folder_hold(name, folder, how);
    folder_release(folder);
  };
  const struct {
    const char* what;
    std::function<void()> make;
  } makers[] = {
      {"dir_make", [] { dir_make("TEXTURES"); }},
      {"dir_make_real", [] { dir_make_real("SWAPP"); }},
      {"a folder held, made", [&] { hold("TEXTURES", HOLD_MADE); }},
      {"a folder held, made real", [&] { hold("SWAPP", HOLD_REAL); }},
  };
  for (const auto& cause : causes)
    for (const auto& maker : makers) {
      error_log_clear();
      folder_make_refused_set(cause.host_error);
      maker.make();
      folder_make_refused_set(0);
      EXPECT_EQ(error_numbers(), std::vector<int>{cause.error})
          << maker.what << ", " << cause.what;
      EXPECT_TRUE(fs::is_empty(".")) << maker.what << ", " << cause.what;
    }
}

// The same causes met for real: a folder its user may not write into or pass, and a process
// left with no file to open (as under `ulimit -n`).
TEST_F(Paths, FolderCallsRefusedForRealNameTheirCause) {
  fs::create_directory("closed");
  fs::permissions("closed", fs::perms::owner_all);
  const OtherUserRun run = RunAsOtherUser([] {
    std::string said;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"dir_make", [] { dir_make("TEXTURES"); }},
        {"dir_make_real", [] { dir_make_real("SWAPP"); }},
        {"dir_change", [] { dir_change("closed"); }},
    };
    for (const auto& [what, call] : calls) {
      error_log_clear();
      call();
      if (error_numbers() != std::vector<int>{ERR_PERMISSION}) said += std::string(what) + "; ";
    }
    return said;
  });
  if (run.outcome != OtherUserRun::NO_OTHER_USER) {
    EXPECT_EQ(run.outcome, OtherUserRun::RAN);
    EXPECT_EQ(run.said, "");
  }

  const DeadlineRun out_of_files = RunWithDeadline([] {
    const int lowest = open("/dev/null", O_RDONLY);  // the descriptor the next open takes
    close(lowest);
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(lowest);
    setrlimit(RLIMIT_NOFILE, &limit);
    std::string said;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"a folder held", [] {
           HeldFolder folder;
           folder_hold("TEXTURES", folder, HOLD_MADE);
         }},
        {"file_open", [] { file_open("new.txt", FILE_OUTPUT, file_number_next()); }},
    };
    for (const auto& [what, call] : calls) {
      error_log_clear();
      call();
      if (error_numbers() != std::vector<int>{ERR_TOO_MANY_FILES})
        said += std::string(what) + "; ";
    }
    return said;
  });
  EXPECT_TRUE(out_of_files.ended);
  EXPECT_EQ(out_of_files.said, "");
}

TEST_F(Paths, DeletingFiles) {
  write_file("---png_extr_", "x");
  file_delete("---PNG_EXTR_");
  EXPECT_FALSE(fs::exists("---png_extr_"));
  EXPECT_TRUE(error_log().empty());
  file_delete("---png_extr_");
  EXPECT_EQ(error_last(), ERR_FILE_NOT_FOUND);
  error_log_clear();
  file_delete("nofolder\\x");
  EXPECT_EQ(error_last(), ERR_PATH_NOT_FOUND);
  fs::create_directory("folder");
  error_log_clear();
  file_delete("folder");
  EXPECT_EQ(error_last(), ERR_PERMISSION);
  EXPECT_TRUE(fs::is_directory("folder"));
  // A link goes itself, whatever it points to.
  fs::create_directory_symlink(fs::absolute("folder"), "to folder");
  fs::create_symlink(fs::absolute("missing"), "to nothing");
  error_log_clear();
  file_delete("TO FOLDER");
  file_delete("to nothing");
  EXPECT_TRUE(error_log().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status("to folder")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("to nothing")));
  EXPECT_TRUE(fs::is_directory("folder"));
}

TEST_F(Paths, RenameReplacesTheTarget) {
  write_file("editor.new", "new");
  write_file("Editor.ini", "old");
  EXPECT_TRUE(file_rename("editor.new", "EDITOR.INI"));
  EXPECT_EQ(read_file("Editor.ini"), "new");
  EXPECT_FALSE(fs::exists("editor.new"));
  EXPECT_FALSE(fs::exists("EDITOR.INI"));
  EXPECT_FALSE(file_rename("missing", "other"));
  EXPECT_FALSE(fs::exists("other"));
}

// Only a regular file is moved over; anything else under the target's name is left as it
// stands, with what it leads to, and the source stays where it was.
TEST_F(Paths, RenameReplacesOnlyARegularFile) {
  fs::create_directory("outside");
  struct Case {
    const char* why;
    void (*make)();  // what stands under "t.map" before the move
    bool moved;
  } cases[] = {
      {"nothing", [] {}, true},
      {"a file", [] { write_file("t.map", "old"); }, true},
      {"a file in other case", [] { write_file("T.MAP", "old"); }, true},
      {"a dangling link", [] { fs::create_symlink("outside/none", "t.map"); }, false},
      {"a link to a file", [] { fs::create_symlink("outside/user.txt", "t.map"); }, false},
      {"a folder", [] { fs::create_directory("t.map"); }, false},
      {"a pipe", [] { ASSERT_TRUE(MakePipe("t.map")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* name : {"t.map", "T.MAP"}) fs::remove(name);
    write_file("outside/user.txt", "the user's");
    c.make();
    const std::string standing = fs::exists(fs::symlink_status("t.map")) ? "t.map" : "T.MAP";
    const fs::file_type kind = fs::symlink_status(standing).type();
    write_file("t.part", "new");
    EXPECT_EQ(file_rename("t.part", "t.map"), c.moved);
    EXPECT_EQ(fs::exists("t.part"), !c.moved);
    if (c.moved) {
      EXPECT_EQ(read_file(fs::exists("t.map") ? "t.map" : "T.MAP"), "new");
    } else {
      EXPECT_EQ(fs::symlink_status(standing).type(), kind);
    }
    EXPECT_EQ(read_file("outside/user.txt"), "the user's");
    EXPECT_FALSE(fs::exists("outside/none"));
    fs::remove("t.part");
  }
}

TEST_F(Paths, ListingNamesEveryEntrySortedWithCrLf) {
  write_file("b.txt", "");
  write_file("A.PNG", "");
  fs::create_directory("sub");
  write_file("with blank.JPG", "");
  dir_list_to_file("__swap-.txt");
  EXPECT_EQ(read_file("__swap-.txt"), "A.PNG\r\nb.txt\r\nsub\r\nwith blank.JPG\r\n");
  // A second listing replaces the first, which by then is one of the entries.
  fs::remove("b.txt");
  dir_list_to_file("__swap-.txt");
  EXPECT_EQ(read_file("__swap-.txt"), "A.PNG\r\n__swap-.txt\r\nsub\r\nwith blank.JPG\r\n");
}

// The same names, taken without writing into the folder; a name holding a line break is
// left out, as the listing file leaves it out.
TEST_F(Paths, ListingWithoutAFileWritesNothing) {
  write_file("b.txt", "");
  write_file("A.PNG", "");
  fs::create_directory("sub");
  write_file("two\nlines.png", "");
  std::vector<std::string> names{"from before"};
  ASSERT_TRUE(dir_list(names));
  EXPECT_EQ(names, (std::vector<std::string>{"A.PNG", "b.txt", "sub"}));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
  dir_list_to_file("listing.txt");
  EXPECT_EQ(read_file("listing.txt"), "A.PNG\r\nb.txt\r\nsub\r\n");
}

TEST_F(Paths, ListingAsThePickerReadsIt) {
  fs::create_directory("TEXTURES");
  write_file("TEXTURES/wall.png", "");
  write_file("TEXTURES/floor.JPG", "");
  dir_change("textures");
  if (file_exists("__swap-.txt")) file_delete("__swap-.txt");
  dir_list_to_file("__swap-.txt");
  ASSERT_TRUE(file_exists("__swap-.txt"));
  int n = file_number_next();
  file_open("__swap-.txt", FILE_INPUT, n);
  std::vector<std::string> names;
  while (!file_eof(n)) names.push_back(file_read_line(n));
  file_close(n);
  dir_change("..");
  EXPECT_EQ(names, (std::vector<std::string>{"floor.JPG", "wall.png"}));
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Paths, EmptyFolderListsNothing) {
  dir_list_to_file("list.txt");
  EXPECT_TRUE(file_exists("list.txt"));
  EXPECT_EQ(read_file("list.txt"), "");
}

TEST_F(Paths, ListingThatCannotBeWrittenLeavesNoFile) {
  dir_list_to_file("nofolder\\list.txt");
  EXPECT_FALSE(file_exists("nofolder\\list.txt"));
}

TEST(Environment, VariablesOrEmpty) {
  setenv("PLATFORM_TEST_VARIABLE", "C:\\WINDOWS", 1);
  EXPECT_EQ(env_get("PLATFORM_TEST_VARIABLE"), "C:\\WINDOWS");
  unsetenv("PLATFORM_TEST_VARIABLE");
  EXPECT_EQ(env_get("PLATFORM_TEST_VARIABLE"), "");
}

TEST_F(Paths, ProgramFolderBecomesCurrent) {
  program_folder_enter("");
  EXPECT_EQ(dir_current(), fs::canonical("/proc/self/exe").parent_path().string());
}

}  // namespace
