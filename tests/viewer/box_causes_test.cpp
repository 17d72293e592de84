// The viewer's boxes name the real cause of a failure (a folder that may not be written, a
// read-only file system, no more files to open) and count every texture it left out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/backend.h"
#include "support/deadline_run.h"
#include "support/other_user.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

namespace fs = std::filesystem;

class ViewerBoxCauses : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
    std::vector<std::pair<std::string, std::string>> textures;
    for (const char* name : {"a.png", "b.png", "c.png"})
      textures.push_back({name, ImageFileBytes("png", 0xFFFF0000)});
    std::vector<int32_t> wall{1, 2, 3}, empty(3, -1);
    WriteFile("m.map", MakeMap(textures, 0, 3, 1, wall, empty, empty));
  }
  void TearDown() override {
    folder_make_refused_set(0);
    MapFolderTest::TearDown();
  }
};

// Each box, one line: its title, the message and the line naming the textures, if any.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) {
    const size_t message = box.text.find('\n') + 1;
    said += box.title + ": " + box.text.substr(message, box.text.find("\n\n") - message) + "\n";
  }
  return said;
}

const char* const kAllLeftOut = "Textures concerned: 3, the first \"a.png\"";

// The scratch folder refused as a file system refuses it: one box of the cause for the load,
// counting all three textures, none written, and every wall still built.
TEST_F(ViewerBoxCauses, AScratchFolderThatCannotBeMadeNamesItsCauseAndCountsEveryTexture) {
  const struct {
    const char* what;
    int host_error;
    std::string said;
  } cases[] = {
      {"a read-only file system", EROFS,
       std::string("Unhandled Error #70: Permission denied\n") + kAllLeftOut + "\n"},
      {"a folder that may not be written", EACCES,
       std::string("Unhandled Error #70: Permission denied\n") + kAllLeftOut + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::reset();
    ViewerReset();
    folder_make_refused_set(c.host_error);
    LoadWorld("m.map");
    folder_make_refused_set(0);
    EXPECT_EQ(BoxesSaid(), c.said);
    EXPECT_EQ(error_log().size(), 3u);
    EXPECT_FALSE(fs::exists("SWAPP"));
    EXPECT_EQ(array_ubound(CellTable), 3);
  }
}

// The same, met for real: a program folder its user may not write into.
TEST_F(ViewerBoxCauses, AProgramFolderThatCannotBeWrittenIntoSaysPermissionDenied) {
  const OtherUserRun run = RunAsOtherUser([] {
    headless::reset();
    LoadWorld("m.map");
    const std::string said = BoxesSaid();
    const std::string wanted =
        std::string("Unhandled Error #70: Permission denied\n") + kAllLeftOut + "\n";
    return said == wanted ? std::string() : "boxes: " + said;
  });
  if (run.outcome == OtherUserRun::NO_OTHER_USER)
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
  EXPECT_FALSE(fs::exists("SWAPP"));
}

// A process left with few files to open, as under `ulimit -n`: none at all costs the map's open
// its box, which names the map; one, the map's own, leaves the scratch folder unopened, and
// every texture out.
TEST_F(ViewerBoxCauses, TooFewFilesToOpenSayTooManyFiles) {
  const struct {
    const char* what;
    int free_files;
    bool folder_there;  // the scratch folder stands from an earlier load
    std::string said;
  } cases[] = {
      {"none free", 0, false,
       "Unhandled Error #67: Too many files\nFiles concerned: 1, the first \"m.map\"\n"},
      {"one free", 1, false,
       std::string("Unhandled Error #67: Too many files\n") + kAllLeftOut + "\n"},
      {"one free, the folder there", 1, true,
       std::string("Unhandled Error #67: Too many files\n") + kAllLeftOut + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DeadlineRun run = RunWithDeadline([&c] {
      headless::reset();
      if (c.folder_there) fs::create_directory("SWAPP");
      const int lowest = open("/dev/null", O_RDONLY);  // the descriptor the next open takes
      close(lowest);
      rlimit limit;
      getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = rlim_t(lowest + c.free_files);
      setrlimit(RLIMIT_NOFILE, &limit);
      LoadWorld("m.map");
      const std::string said = BoxesSaid();
      return said == c.said ? std::string() : "boxes: " + said;
    });
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.said, "");
    fs::remove_all("SWAPP");
  }
}

}  // namespace
