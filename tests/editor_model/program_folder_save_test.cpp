// Save Map after the program's folder was renamed (another folder put under its old name) or
// removed while the editor runs, with a texture named as the file picker names it: on the
// program folder's path.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend.h"
#include "tests/editor_model/model_fixture.h"

namespace {

namespace fs = std::filesystem;

class ProgramFolderSave : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    program_ = folder_ + "/prog";
    moved_ = folder_ + "/moved";
    fs::create_directories(program_ + "/textures");
    program_folder_hold(program_);
    WriteFile("textures/a.bmp", SmallBmp(1));
    const std::string name = dir_current() + "\\textures\\a.bmp";  // as the picker gives it
    const int32_t h = image_load(name);
    ASSERT_LT(h, -1);
    TextureList(0) = {h, name};
    Paint(WallGrid, 1, 1, h);
  }
  static bool NoRootMap() { return !fs::exists("/MAP") && !fs::exists("/map"); }
  // A map folder at the root made by the save under test is removed again.
  static void RootMapCheck(bool none_before) {
    if (!none_before) return;
    const bool made = fs::exists("/MAP");
    std::error_code ignored;
    if (made) fs::remove_all("/MAP", ignored);
    EXPECT_FALSE(made) << "a map folder made at the root";
  }

  std::string program_, moved_;
};

// The texture is read from the folder the editor started in and the map written there; what
// stands under the old name (holding a texture of the same name) is left as it was.
TEST_F(ProgramFolderSave, RenamedTheSaveGoesOnInItUnderItsNewName) {
  fs::rename(program_, moved_);
  fs::create_directories(program_ + "/textures");
  WriteFile(program_ + "/textures/a.bmp", SmallBmp(2));
  std::string name = "saved.MAP";
  EXPECT_TRUE(SaveMap(name));
  EXPECT_TRUE(error_log().empty());
  std::vector<int32_t> wall(80, -1), empty(80, -1);
  wall[0] = 1;  // cell (1, 1)
  EXPECT_EQ(ReadFile(moved_ + "/MAP/saved.MAP"),
            MakeMap({{"a.bmp", SmallBmp(1)}}, 1, 10, 8, wall, empty, empty));
  EXPECT_FALSE(fs::exists(program_ + "/MAP"));
  EXPECT_EQ(ReadFile(program_ + "/textures/a.bmp"), SmallBmp(2));
}

// Removed: one report, and no map folder anywhere: not at the root, not under the old name.
TEST_F(ProgramFolderSave, RemovedTheSaveFailsWithOneBoxAndMakesNothing) {
  const bool none_before = NoRootMap();
  fs::remove_all(program_);
  for (const bool occupied : {false, true}) {
    SCOPED_TRACE(occupied ? "another folder under the old name" : "nothing under the old name");
    if (occupied) fs::create_directory(program_);
    error_log_clear();
    std::string name = "saved.MAP";
    EXPECT_FALSE(SaveMap(name));
    EXPECT_EQ(error_log().size(), 1u);
    if (occupied) {
      EXPECT_TRUE(fs::is_empty(program_));
    }
  }
  RootMapCheck(none_before);
}

}  // namespace
