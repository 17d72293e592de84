// The viewer's program folder renamed (another folder put under its old name) or removed
// before a map is loaded: the textures go into the folder the viewer started in, or nowhere.
#include <filesystem>

#include "platform/backend.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

namespace fs = std::filesystem;

class ViewerProgramFolder : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
    program_ = folder_ + "/prog";
    fs::create_directories(program_ + "/map");
    std::vector<int32_t> wall = {1, -1}, empty(2, -1);
    map_ = MakeMap({{"t.png", ImageFileBytes("png", 0xFFFF0000)}}, 0, 2, 1, wall, empty, empty);
    WriteFile(program_ + "/map/m.map", map_);
    program_folder_hold(program_);
  }
  std::string program_, map_;
};

TEST_F(ViewerProgramFolder, RenamedTheTexturesGoIntoItUnderItsNewName) {
  const std::string moved = folder_ + "/moved";
  fs::rename(program_, moved);
  fs::create_directories(program_ + "/map");
  WriteFile(program_ + "/map/m.map", "not a map");
  LoadWorld("map/m.map");
  EXPECT_TRUE(error_log().empty());
  EXPECT_EQ(array_ubound(CellTable), 1);
  EXPECT_EQ(ReadFile(moved + "/SWAPP/t.png"), ImageFileBytes("png", 0xFFFF0000));
  EXPECT_FALSE(fs::exists(program_ + "/SWAPP"));
}

TEST_F(ViewerProgramFolder, RemovedTheTexturesCostOneBoxAndAreWrittenNowhere) {
  WriteFile(folder_ + "/m.map", map_);
  fs::remove_all(program_);
  fs::create_directory(program_);
  LoadWorld(folder_ + "/m.map");
  EXPECT_EQ(error_log().size(), 1u);
  EXPECT_TRUE(fs::is_empty(program_));
  EXPECT_FALSE(fs::exists(folder_ + "/SWAPP"));
}

}  // namespace
