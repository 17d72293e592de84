// Load Map's box for a texture folder that cannot be had names the real cause: a read-only file
// system or a folder that may not be written ("Permission denied"), no more files to open
// ("Too many files"); none says "Path not found" for a folder that is there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/backend.h"
#include "support/deadline_run.h"
#include "tests/editor_model/model_fixture.h"

namespace {

namespace fs = std::filesystem;

class LoadMapBoxCauses : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    std::vector<int32_t> wall{1, 2}, empty(2, -1);
    WriteFile("m.map", MakeMap({{"a.bmp", SmallBmp(1)}, {"b.bmp", SmallBmp(2)}}, 2, 2, 1, wall,
                               empty, empty));
    fs::remove_all("TEXTURES");
  }
  void TearDown() override {
    folder_make_refused_set(0);
    ModelTest::TearDown();
  }
};

// Each box, one line: its title and its message.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) {
    const size_t message = box.text.find('\n') + 1;
    said += box.title + ": " + box.text.substr(message, box.text.find('\n', message) - message) +
            "\n";
  }
  return said;
}

TEST_F(LoadMapBoxCauses, ATextureFolderThatCannotBeMadeNamesItsCause) {
  for (const int host_error : {EROFS, EACCES}) {
    SCOPED_TRACE(host_error);
    headless::reset();
    array_redim(TextureList, 0, -1);  // every image freed: the list no longer names the last case's
    folder_make_refused_set(host_error);
    LoadMap("m.map");
    folder_make_refused_set(0);
    EXPECT_EQ(BoxesSaid(), "Unhandled Error #70: Permission denied\n");
    EXPECT_FALSE(fs::exists("TEXTURES"));
    EXPECT_EQ(TextureList.count(), 2);
  }
}

// As under `ulimit -n`: the map opens with the one file left, the texture folder does not.
TEST_F(LoadMapBoxCauses, TooFewFilesToOpenSayTooManyFiles) {
  fs::create_directory("TEXTURES");
  const DeadlineRun run = RunWithDeadline([] {
    headless::reset();
    const int lowest = open("/dev/null", O_RDONLY);  // the descriptor the next open takes
    close(lowest);
    rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(lowest + 1);
    setrlimit(RLIMIT_NOFILE, &limit);
    LoadMap("m.map");
    const std::string said = BoxesSaid();
    return said == "Unhandled Error #67: Too many files\n" ? std::string() : "boxes: " + said;
  });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.said, "");
}

}  // namespace
