// "editor.ini" written again (Grid Setup's Done and every other settings write) as the user
// keeps it: a file that a rename would change in any way the user sees (its mode, group, owner,
// a second name, a folder the user may not write) is written in place or left with one box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/model/model.h"
#include "editor/model/settings.h"
#include "platform/platform.h"
#include "support/file_size_limit.h"
#include "support/other_user.h"
#include "support/temp_folder.h"

namespace {

// The name of a second link to the settings file, in the same folder.
const char* const kSecondName = "settings-copy.ini";

struct FileFacts {
  bool exists = false;
  std::string bytes;
  unsigned mode = 0;
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

std::string ReadAll(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

FileFacts Facts(const std::string& path) {
  FileFacts facts;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.bytes = ReadAll(path);
  facts.mode = st.st_mode & 07777;
  facts.links = st.st_nlink;
  facts.owner = st.st_uid;
  facts.group = st.st_gid;
  return facts;
}

// The error numbers raised, each after a blank: "" when none.
std::string Errors() {
  std::string said;
  for (const ErrorRecord& e : error_log()) said += " " + std::to_string(e.number);
  return said;
}

class SettingsFileKept : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    saved_umask_ = umask(022);
    // The file as it was (the defaults as first made) and as the save below writes it.
    LoadSettings();
    old_ = ReadAll("editor.ini");
    MapWidth = 55;
    SaveSettings();
    saved_ = ReadAll("editor.ini");
    std::filesystem::remove("editor.ini");
    error_log_clear();
  }
  void TearDown() override {
    umask(saved_umask_);
    TempFolder::TearDown();
  }

  std::string old_;
  std::string saved_;
  mode_t saved_umask_ = 022;
};

// How a save leaves the file, run as the user who owns the folder and the file.
struct OwnCase {
  const char* name;
  mode_t umask;
  bool stands;        // a file 0644 holding the old settings is there first
  std::function<void()> make;  // then made as the case has it
  unsigned mode;      // the file's mode afterwards
  nlink_t links;      // its links afterwards
  bool second_name;   // a second link, whose bytes follow the file's
  const char* file = "editor.ini";  // the entry the name stands for
  const char* beside = nullptr;     // a file of the user's left as it was
};

void WriteOld(const std::string& bytes) {
  FILE* f = std::fopen("editor.ini", "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  chmod("editor.ini", 0644);
}

TEST_F(SettingsFileKept, TheUsersOwnFileKeepsItsModeAndEveryName) {
  const std::string longer = old_ + std::string(400, '#') + "\r\n";  // rows past 22 are not read
  const auto second = [] { ASSERT_EQ(link("editor.ini", kSecondName), 0); };
  const OwnCase cases[] = {
      {"no file: made under the umask", 027, false, [] {}, 0640, 1, false},
      {"a plain file", 022, true, [] {}, 0644, 1, false},
      {"a private file", 022, true, [] { chmod("editor.ini", 0600); }, 0600, 1, false},
      {"a file open to the group, under a narrower umask", 077, true,
       [] { chmod("editor.ini", 0664); }, 0664, 1, false},
      {"a hard link", 022, true, second, 0644, 2, true},
      {"a hard link to a longer file", 022, true,
       [&] {
         WriteOld(longer);
         second();
       },
       0644, 2, true},
      {"a hard link to a private file", 022, true,
       [&] {
         chmod("editor.ini", 0600);
         second();
       },
       0600, 2, true},
      {"a file under the name in capitals", 022, true,
       [] { std::filesystem::rename("editor.ini", "EDITOR.INI"); }, 0644, 1, false,
       "EDITOR.INI"},
      {"a file of the user's under the temporary name", 022, true,
       [] { write_file("editor.ini.part", "the user's"); }, 0644, 1, false, "editor.ini",
       "editor.ini.part"},
  };
  for (const OwnCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& entry : folder_entries()) std::filesystem::remove(entry);
    if (c.stands) WriteOld(old_);
    c.make();
    umask(c.umask);
    error_log_clear();
    SaveSettings();
    umask(022);
    EXPECT_EQ(Errors(), "");
    const FileFacts after = Facts(c.file);
    EXPECT_TRUE(after.bytes == saved_);
    EXPECT_EQ(after.mode, c.mode) << std::oct << after.mode;
    EXPECT_EQ(after.links, c.links);
    EXPECT_EQ(after.owner, geteuid());
    std::vector<std::string> entries = {c.file};
    if (c.second_name) {
      EXPECT_TRUE(ReadAll(kSecondName) == saved_);
      entries.push_back(kSecondName);
    }
    if (c.beside) {
      EXPECT_EQ(ReadAll(c.beside), "the user's");
      entries.push_back(c.beside);
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(folder_entries(), entries);
  }
}

// The same where ownership and permissions matter, as a user whom they stop: the tests run as
// root, so the folder is given to that user and the save runs as them.
struct UserCase {
  const char* name;
  std::function<bool()> make;  // run as root; false where the host refuses the setup
  bool as_other_user;
  bool written;        // the new settings in the file, else the old ones byte for byte
  std::string errors;  // the boxes the save raised
  unsigned mode;       // the file's mode afterwards
  bool owner_root;     // the file is root's afterwards, else the other user's
  bool group_other;    // the file's group is the other user's afterwards, else root's
};

TEST_F(SettingsFileKept, OwnerModeAndFolderDecideAsTheyDoForAnyWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "the files' owners can only be set as root";
  uid_t other_uid;
  gid_t other_gid;
  OtherUserIds(other_uid, other_gid);
  const std::string saved = saved_;
  const UserCase cases[] = {
      {"a read-only file in a folder the user may write",
       [] { return GiveToOtherUser("editor.ini") && chmod("editor.ini", 0444) == 0; }, true,
       false, " 70", 0444, false, true},
      {"another user's file in the user's folder", [] { return chmod("editor.ini", 0644) == 0; },
       true, false, " 70", 0644, true, false},
      {"a writable file in a folder the user may not write",
       [] {
         return GiveToOtherUser("editor.ini") && chmod("editor.ini", 0644) == 0 &&
                chmod(".", 0555) == 0;
       },
       true, true, "", 0644, false, true},
      {"a private file in a folder the user may not write",
       [] {
         return GiveToOtherUser("editor.ini") && chmod("editor.ini", 0600) == 0 &&
                chmod(".", 0555) == 0;
       },
       true, true, "", 0600, false, true},
      {"a file of the user's other group",
       [other_gid] {
         return chown("editor.ini", 0, other_gid) == 0 && chmod("editor.ini", 0640) == 0;
       },
       false, true, "", 0640, true, true},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.name);
    chmod(".", 0700);
    std::filesystem::remove("editor.ini");
    WriteOld(old_);
    ASSERT_TRUE(GiveToOtherUser("."));
    if (!c.make()) GTEST_SKIP() << "the owners and modes cannot be set here";
    error_log_clear();
    std::string said;
    if (c.as_other_user) {
      const OtherUserRun run = RunAsOtherUser([] {
        SaveSettings();
        return "ran" + Errors();
      });
      if (run.outcome == OtherUserRun::NO_OTHER_USER)
        GTEST_SKIP() << "no user whom permissions stop can be had here";
      EXPECT_EQ(run.outcome, OtherUserRun::RAN);
      said = run.said;
    } else {
      SaveSettings();
      said = "ran" + Errors();
    }
    chmod(".", 0700);
    EXPECT_EQ(said, "ran" + c.errors);
    const FileFacts after = Facts("editor.ini");
    EXPECT_TRUE(after.bytes == (c.written ? saved : old_));
    EXPECT_EQ(after.mode, c.mode) << std::oct << after.mode;
    EXPECT_EQ(after.links, 1u);
    EXPECT_EQ(after.owner, c.owner_root ? 0 : other_uid);
    EXPECT_EQ(after.group, c.group_other ? other_gid : 0);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"editor.ini"});
  }
}

// A write in place that the host refuses part way (the file size limit stands in for a full
// disk) leaves the file byte for byte as it was, whether the refusal comes past the old end or
// inside the old bytes, with one box; every name stays.
TEST_F(SettingsFileKept, AWriteInPlaceRefusedPartWayLeavesTheFileAsItWas) {
  const std::string longer = old_ + std::string(400, '#') + "\r\n";
  ASSERT_GT(saved_.size(), old_.size() + 8);
  struct Case {
    const char* name;
    std::string old;
    rlim_t limit;
  };
  const Case cases[] = {
      {"refused past the old end", old_, rlim_t(old_.size() + 8)},
      {"refused inside the old bytes of a longer file", longer, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kSecondName);
    std::filesystem::remove("editor.ini");
    WriteOld(c.old);
    ASSERT_EQ(link("editor.ini", kSecondName), 0);
    error_log_clear();
    const FileSizeLimit limit = LimitFileSize(c.limit);
    SaveSettings();
    EndFileSizeLimit(limit);
    EXPECT_EQ(Errors(), " 75");
    EXPECT_TRUE(ReadAll("editor.ini") == c.old);
    EXPECT_EQ(Facts("editor.ini").links, 2u);
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"editor.ini", kSecondName}));
    error_log_clear();
    SaveSettings();  // and written whole once the host takes it
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(ReadAll(kSecondName) == saved_);
  }
}

}  // namespace
