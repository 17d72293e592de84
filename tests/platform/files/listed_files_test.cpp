// Files of one folder reached by the names its listing gives: a look at a file never waits and
// never makes anything, and reads only a regular file (through a link too); a file made new is
// never made over an entry that stands or through a link (one that cannot be written whole is
// tested with the other writers of new files).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/pipes_and_sockets.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each char of `text` becomes one byte, so Bytes("mine") gives the four bytes that are compared
// against the file below.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// What stands under "dir/t.png".
enum Entry {
  // NOTHING leaves "dir" empty, so "dir/t.png" does not exist; every link kind points into
  // "elsewhere", outside "dir".
  NOTHING,
  FILE_MINE,
  LINK_TO_FILE,
  DANGLING_LINK,
  LINK_TO_FOLDER,
  LINK_TO_PIPE,
  FOLDER,
  PIPE,
  SOCKET
};

class ListedFiles : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    fs::create_directories("dir");
    // "elsewhere" holds the link targets: a file, an empty folder and a named pipe. "missing.png"
    // is never made, so a link to it dangles.
    fs::create_directories("elsewhere/folder");
    write_file("elsewhere/mine.png", "mine");
    ASSERT_EQ(mkfifo("elsewhere/pipe", 0666), 0);
  }
  // "dir" holding `entry` as "t.png" and nothing else.
  static void Lay(Entry entry) {
    // Removing and remaking "dir" on each call lets one test lay case after case with nothing left
    // over from the previous entry.
    fs::remove_all("dir");
    fs::create_directory("dir");
    // Absolute targets keep the links pointing at "elsewhere", because a relative target would be
    // resolved from inside "dir".
    const fs::path outside = fs::absolute("elsewhere");
    switch (entry) {
      case NOTHING: break;
      case FILE_MINE: write_file("dir/t.png", "mine"); break;
      case LINK_TO_FILE: fs::create_symlink(outside / "mine.png", "dir/t.png"); break;
      case DANGLING_LINK: fs::create_symlink(outside / "missing.png", "dir/t.png"); break;
      case LINK_TO_FOLDER: fs::create_symlink(outside / "folder", "dir/t.png"); break;
      case LINK_TO_PIPE: fs::create_symlink(outside / "pipe", "dir/t.png"); break;
      case FOLDER: fs::create_directory("dir/t.png"); break;
      case PIPE: ASSERT_EQ(mkfifo("dir/t.png", 0666), 0); break;
      case SOCKET: ASSERT_TRUE(MakeSocket("dir/t.png")); break;
    }
  }
  // The user's things outside "dir" as they were laid.
  static void ExpectElsewhereUntouched() {
    EXPECT_EQ(read_file("elsewhere/mine.png"), "mine");
    // symlink_status does not follow links, so this proves that no entry of that name was made,
    // not even a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status("elsewhere/missing.png")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status("elsewhere/pipe")));
    // A look or a new file made through LINK_TO_FOLDER must put nothing into the target folder.
    EXPECT_TRUE(fs::is_empty("elsewhere/folder"));
  }
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // Sorting makes the comparison independent of the order in which the directory is listed.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Opening a named pipe for reading blocks until a writer appears, so each look is timed by
// EndsInTime.
TEST_F(ListedFiles, ALookReadsOnlyARegularFileAndNeverWaits) {
  struct Case {
    const char* what;
    Entry entry;
    bool regular;
  };
  const Case cases[] = {
      {"the same bytes", FILE_MINE, true},
      {"a link to them", LINK_TO_FILE, true},
      {"a link to a missing file", DANGLING_LINK, false},
      {"a link to a folder", LINK_TO_FOLDER, false},
      {"a link to a named pipe", LINK_TO_PIPE, false},
      {"a folder", FOLDER, false},
      {"a named pipe", PIPE, false},
      {"a socket", SOCKET, false},
      {"nothing", NOTHING, false},
  };
  const std::vector<uint8_t> mine = Bytes("mine");
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case's name to any failure reported in this iteration.
    SCOPED_TRACE(c.what);
    Lay(c.entry);
    FileMatch m;
    EXPECT_TRUE(EndsInTime("dir/t.png", [&] { m = file_match("dir/t.png", mine.data(), 4); }));
    EXPECT_EQ(m.regular, c.regular);
    // A length of -1 and a digest of 0 mark every case that is not regular, where nothing is read.
    EXPECT_EQ(m.length, c.regular ? 4 : -1);
    EXPECT_EQ(m.read, c.regular);
    EXPECT_EQ(m.same, c.regular);
    EXPECT_EQ(m.digest, c.regular ? bytes_digest(mine.data(), 4) : 0);
    ExpectElsewhereUntouched();
  }
  // None of these looks, even at a missing name, adds a report to the error log.
  EXPECT_TRUE(error_log().empty());
}

// Other bytes of the same length are read and told apart; another length is not read at all.
TEST_F(ListedFiles, ALookComparesBytesOnlyOfTheSameLength) {
  struct Case {
    std::string file, compared;
    bool read, same;
  };
  // "yours" has 5 bytes against the file's 4, so the file is not read. "mint" has 4, so it is read
  // and found different. The 200000-byte pair differs only in its last byte, so the comparison
  // must reach the end.
  const Case cases[] = {
      {"mine", "mine", true, true},   {"mine", "yours", false, false},
      {"mine", "mint", true, false},  {"", "", true, true},
      {std::string(200000, 'x'), std::string(200000, 'x'), true, true},
      {std::string(200000, 'x'), std::string(199999, 'x') + "y", true, false},
  };
  for (const Case& c : cases) {
    write_file("dir/t.png", c.file);
    const std::vector<uint8_t> compared = Bytes(c.compared);
    const FileMatch m = file_match("dir/t.png", compared.data(), compared.size());
    // There is no SCOPED_TRACE here, so the compared size labels each failure.
    EXPECT_TRUE(m.regular) << c.compared.size();
    EXPECT_EQ(m.length, static_cast<int64_t>(c.file.size()));
    EXPECT_EQ(m.read, c.read) << c.compared.size();
    EXPECT_EQ(m.same, c.same) << c.compared.size();
    const std::vector<uint8_t> file = Bytes(c.file);
    // The digest is checked only when the file was read; no value is expected after a length
    // mismatch.
    if (c.read) {
      EXPECT_EQ(m.digest, bytes_digest(file.data(), file.size()));
    }
  }
}

TEST_F(ListedFiles, ANewFileIsNeverMadeOverAnEntryThatStands) {
  struct Case {
    const char* what;
    Entry entry;
  };
  const Case cases[] = {{"nothing", NOTHING},
                        {"a file", FILE_MINE},
                        {"a link to a file", LINK_TO_FILE},
                        {"a link to a missing file", DANGLING_LINK},
                        {"a folder", FOLDER},
                        {"a named pipe", PIPE}};
  const std::vector<uint8_t> bytes = Bytes("new");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lay(c.entry);
    // The kind is taken before the make, so a refused make can be shown to leave a link as a link
    // and a pipe as a pipe.
    const fs::file_type before = fs::symlink_status("dir/t.png").type();
    NewFile made = NEW_FILE_FAILED;
    EXPECT_TRUE(
        EndsInTime("dir/t.png", [&] { made = file_write_new_at("dir/t.png", bytes.data(), 3); }));
    // Only an empty name gives MADE. A dangling link counts as in use, so the make never follows
    // it and creates the missing target.
    EXPECT_EQ(made, c.entry == NOTHING ? NEW_FILE_MADE : NEW_FILE_IN_USE);
    EXPECT_EQ(fs::symlink_status("dir/t.png").type(),
              c.entry == NOTHING ? fs::file_type::regular : before);
    if (c.entry == NOTHING || c.entry == FILE_MINE) {
      EXPECT_EQ(read_file("dir/t.png"), c.entry == NOTHING ? "new" : "mine");
    }
    // After any case, no temporary or extra entry is left in "dir".
    EXPECT_EQ(Entries("dir"), std::vector<std::string>{"t.png"});
    ExpectElsewhereUntouched();
  }
  EXPECT_TRUE(error_log().empty());
}

TEST_F(ListedFiles, ANewFileInAFolderThatIsNotThereIsReportedOnce) {
  const std::vector<uint8_t> bytes = Bytes("new");
  EXPECT_EQ(file_write_new_at("nofolder/new.bin", bytes.data(), bytes.size()), NEW_FILE_FAILED);
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_last(), ERR_PATH_NOT_FOUND);
  // The missing folder is not created along the way.
  EXPECT_FALSE(fs::exists("nofolder"));
}

TEST_F(ListedFiles, AListingHoldsEveryEntryInSortedOrder) {
  write_file("dir/b.png", "b");
  write_file("dir/B.png", "B");
  fs::create_directory("dir/a folder");
  fs::create_symlink(fs::absolute("elsewhere/missing.png"), "dir/c link");
  ASSERT_EQ(mkfifo("dir/d pipe", 0666), 0);
  // The vector starts with "stale" to show that folder_list replaces its contents rather than
  // appending to them.
  std::vector<std::string> entries{"stale"};
  // "DIR" finds "dir", so the folder name is matched in any letter case.
  ASSERT_TRUE(folder_list("DIR", entries));
  // Order is by byte value, so upper case sorts before lower: "B.png" comes before "a folder". The
  // dangling link and the pipe are listed too.
  EXPECT_EQ(entries, (std::vector<std::string>{"B.png", "a folder", "b.png", "c link", "d pipe"}));
  EXPECT_FALSE(folder_list("nofolder", entries));
  EXPECT_TRUE(entries.empty());
  // A regular file is not a folder to list, and, like the missing folder, it adds no report.
  EXPECT_FALSE(folder_list("elsewhere/mine.png", entries));
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
