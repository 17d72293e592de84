// Files made new under names that come from elsewhere: never over an entry that stands
// already in any letter case, never through a link, and when replacing, the entries themselves
// removed first and never what they point to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What stands under the name "dir/T.png" before the file is made.
enum Standing { NOTHING, SAME_NAME, OTHER_CASE, DANGLING_LINK, LINK_TO_FILE, FOLDER, LINK_TO_FOLDER };

struct Case {
  const char* what;
  Standing standing;
  NewFile plain;     // without replacing
  NewFile replaced;  // replacing
};

const Case kCases[] = {
    {"nothing", NOTHING, NEW_FILE_MADE, NEW_FILE_MADE},
    {"a file of the name", SAME_NAME, NEW_FILE_IN_USE, NEW_FILE_MADE},
    {"a file of the name in other case", OTHER_CASE, NEW_FILE_IN_USE, NEW_FILE_MADE},
    {"a link to a missing file", DANGLING_LINK, NEW_FILE_IN_USE, NEW_FILE_MADE},
    {"a link to a file elsewhere", LINK_TO_FILE, NEW_FILE_IN_USE, NEW_FILE_MADE},
    {"a folder", FOLDER, NEW_FILE_IN_USE, NEW_FILE_FAILED},
    {"a link to a folder elsewhere", LINK_TO_FOLDER, NEW_FILE_IN_USE, NEW_FILE_MADE},
};

class NewFiles : public TempFolder {
 protected:
  // "dir" and, outside it, "elsewhere" with the user's file and folder; then `standing`.
  static void Lay(Standing standing) {
    fs::remove_all("dir");
    fs::remove_all("elsewhere");
    fs::create_directories("dir");
    fs::create_directories("elsewhere/folder");
    write_file("elsewhere/mine.png", "mine");
    write_file("elsewhere/folder/inside", "inside");
    const fs::path outside = fs::absolute("elsewhere");
    switch (standing) {
      case NOTHING: break;
      case SAME_NAME: write_file("dir/T.png", "old"); break;
      case OTHER_CASE: write_file("dir/t.PNG", "old"); break;
      case DANGLING_LINK: fs::create_symlink(outside / "missing.png", "dir/T.png"); break;
      case LINK_TO_FILE: fs::create_symlink(outside / "mine.png", "dir/T.png"); break;
      case FOLDER: fs::create_directory("dir/T.png"); break;
      case LINK_TO_FOLDER: fs::create_directory_symlink(outside / "folder", "dir/t.png"); break;
    }
  }

  // The user's things outside "dir" as they were laid.
  static void ExpectElsewhereUntouched(const char* what) {
    EXPECT_EQ(read_file("elsewhere/mine.png"), "mine") << what;
    EXPECT_FALSE(fs::exists(fs::symlink_status("elsewhere/missing.png"))) << what;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status("elsewhere/folder"))) << what;
    EXPECT_EQ(read_file("elsewhere/folder/inside"), "inside") << what;
    EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere/folder"), fs::directory_iterator()), 1)
        << what;
  }

  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes "new" into the file just made and closes it.
  static void Fill(int number) {
    file_put_string(number, "new");
    EXPECT_EQ(file_get_string(number, 1, 3), "new");
    file_close(number);
  }
};

TEST_F(NewFiles, AnyEntryOfTheNameIsInUseAndLeftAsItStands) {
  for (const Case& c : kCases) {
    Lay(c.standing);
    const std::vector<std::string> before = Entries("dir");
    std::vector<fs::file_status> kinds;
    for (const std::string& e : before) kinds.push_back(fs::symlink_status("dir/" + e));
    error_log_clear();
    const NewFile made = file_create_new("DIR\\T.png", 1);
    EXPECT_EQ(made, c.plain) << c.what;
    EXPECT_TRUE(error_log().empty()) << c.what;
    if (made == NEW_FILE_MADE) {
      Fill(1);
      EXPECT_EQ(read_file("dir/T.png"), "new");
    } else {
      EXPECT_EQ(file_number_next(), 1) << c.what;  // the number stays free
      EXPECT_EQ(Entries("dir"), before) << c.what;
      for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(fs::symlink_status("dir/" + before[k]).type(), kinds[k].type()) << c.what;
      if (c.standing == SAME_NAME) {
        EXPECT_EQ(read_file("dir/T.png"), "old");
      }
      if (c.standing == OTHER_CASE) {
        EXPECT_EQ(read_file("dir/t.PNG"), "old");
      }
    }
    ExpectElsewhereUntouched(c.what);
  }
}

TEST_F(NewFiles, ReplacingRemovesTheEntryNeverWhatItPointsTo) {
  for (const Case& c : kCases) {
    Lay(c.standing);
    error_log_clear();
    const NewFile made = file_create_new("DIR\\T.png", 1, true);
    EXPECT_EQ(made, c.replaced) << c.what;
    if (made == NEW_FILE_MADE) {
      EXPECT_TRUE(error_log().empty()) << c.what;
      Fill(1);
      EXPECT_EQ(Entries("dir"), std::vector<std::string>{"T.png"}) << c.what;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("dir/T.png"))) << c.what;
      EXPECT_EQ(read_file("dir/T.png"), "new") << c.what;
    } else {  // a folder is nobody's to remove
      ASSERT_EQ(error_log().size(), 1u) << c.what;
      EXPECT_EQ(error_last(), ERR_PERMISSION) << c.what;
      EXPECT_TRUE(fs::is_directory(fs::symlink_status("dir/T.png"))) << c.what;
      EXPECT_EQ(file_number_next(), 1) << c.what;
    }
    ExpectElsewhereUntouched(c.what);
  }
}

TEST_F(NewFiles, EveryEntryOfTheNameInAnyCaseIsRemovedWhenReplacing) {
  Lay(NOTHING);
  write_file("dir/t.png", "a");
  write_file("dir/T.PNG", "b");
  fs::create_symlink(fs::absolute("elsewhere/mine.png"), "dir/t.PNG");
  write_file("dir/other.png", "c");
  EXPECT_EQ(folder_entries_named("Dir/T.Png"),
            (std::vector<std::string>{"T.PNG", "t.PNG", "t.png"}));
  EXPECT_EQ(file_create_new("dir/T.Png", 1, true), NEW_FILE_MADE);
  Fill(1);
  EXPECT_EQ(Entries("dir"), (std::vector<std::string>{"T.Png", "other.png"}));
  EXPECT_EQ(read_file("dir/other.png"), "c");
  ExpectElsewhereUntouched("several entries");
  EXPECT_TRUE(error_log().empty());
}

// A write the host refuses part way (the file size limit stands in for a full disk): one
// report and nothing of the file left; a file that fits is then written whole.
// The same of a file made at a host path its caller has found free.
TEST_F(NewFiles, AFileThatCannotBeWrittenWholeIsRemoved) {
  const std::vector<uint8_t> big(100000, 'b'), small(1000, 's');
  using Write = NewFile (*)(const std::string& name, const std::vector<uint8_t>& bytes);
  const Write writers[] = {
      [](const std::string& name, const std::vector<uint8_t>& bytes) {
        return file_write_new(name, bytes, false);
      },
      [](const std::string& name, const std::vector<uint8_t>& bytes) {
        return file_write_new(name, bytes, true);
      },
      [](const std::string& name, const std::vector<uint8_t>& bytes) {
        return file_write_new_at(name, bytes.data(), bytes.size());
      }};
  for (Write write : writers) {
    Lay(NOTHING);
    error_log_clear();
    const FileSizeLimit limit = LimitFileSize(4096);
    const NewFile cut = write("dir/big.bin", big);
    const NewFile whole = write("dir/small.bin", small);
    EndFileSizeLimit(limit);
    EXPECT_EQ(cut, NEW_FILE_FAILED);
    EXPECT_EQ(whole, NEW_FILE_MADE);
    ASSERT_EQ(error_log().size(), 1u);
    EXPECT_EQ(error_last(), ERR_PATH_ACCESS);
    EXPECT_EQ(Entries("dir"), std::vector<std::string>{"small.bin"});
    EXPECT_EQ(read_file("dir/small.bin"), std::string(small.begin(), small.end()));
    EXPECT_EQ(file_number_next(), 1);
    EXPECT_EQ(file_write_new("DIR/SMALL.BIN", small, false), NEW_FILE_IN_USE);
  }
}

// A "No" in the box of that report ends the program at once: the file is gone by then.
TEST_F(NewFiles, AFileRefusedPartWayIsGoneBeforeItsReport) {
  const std::vector<uint8_t> big(100000, 'b');
  for (bool at_host_path : {false, true}) {
    SCOPED_TRACE(at_host_path ? "at a host path" : "by name");
    headless::box_answers({false});
    const FileSizeLimit limit = LimitFileSize(4096);
    bool ended = false;
    try {
      if (at_host_path)
        file_write_new_at("big.bin", big.data(), big.size());
      else
        file_write_new("big.bin", big);
    } catch (const ProgramEnded&) {
      ended = true;
    }
    EndFileSizeLimit(limit);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(fs::exists("big.bin"));
  }
}

// A program started as the programs start, under a shell's file size limit, outlives a write
// past it: the write fails as on a full disk, with one report and nothing of the file left.
TEST_F(NewFiles, AProgramStartedUnderAFileSizeLimitOutlivesAWritePastIt) {
  const DeadlineRun run = RunWithDeadline([] {
    StartUnderFileSizeLimit(4096);
    error_log_clear();
    std::string said;
    if (file_write_new("big.bin", std::vector<uint8_t>(100000, 'b')) != NEW_FILE_FAILED)
      said += "written; ";
    if (error_log().size() != 1) said += std::to_string(error_log().size()) + " reports; ";
    return said;
  });
  EXPECT_TRUE(run.ended) << "ended by the host part way through a write";
  EXPECT_EQ(run.said, "");
  EXPECT_FALSE(fs::exists("big.bin"));
}

TEST_F(NewFiles, FailuresRaiseTheErrorOfTheirCause) {
  for (bool replace : {false, true}) {
    error_log_clear();
    EXPECT_EQ(file_create_new("nofolder\\new.png", 1, replace), NEW_FILE_FAILED);
    EXPECT_EQ(error_log().size(), 1u);
    EXPECT_EQ(error_last(), ERR_PATH_NOT_FOUND);
    EXPECT_FALSE(fs::exists("nofolder"));
  }
  EXPECT_TRUE(folder_entries_named("nofolder\\new.png").empty());
  file_open("open.bin", FILE_BINARY, 1);
  error_log_clear();
  EXPECT_EQ(file_create_new("another.bin", 1), NEW_FILE_FAILED);
  EXPECT_EQ(error_last(), ERR_BAD_FILE);
  EXPECT_FALSE(fs::exists("another.bin"));
}

}  // namespace
