// The demo maps that the build writes with the editor's SaveMap: the viewer reads them whole,
// every texture loads, and the start position looks at walls.
#include <filesystem>

#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

namespace fs = std::filesystem;

class DemoMaps : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
  }
};

TEST_F(DemoMaps, BothLoadWithEveryTextureAndShowWallsFromTheStart) {
  for (const char* name : {"b003.map", "demo000.map"}) {
    SCOPED_TRACE(name);
    ViewerReset();
    fs::copy_file(fs::path(RUN_DIR) / "map" / name, name, fs::copy_options::overwrite_existing);
    LoadWorld(name);
    EXPECT_TRUE(error_log().empty());
    ASSERT_GT(array_ubound(CellTable), 100);
    for (int i = 1; i <= array_ubound(VertexTable); ++i)
      ASSERT_LE(VertexTable(i).Image, HARDWARE_FIRST) << "vertex " << i;
    EXPECT_EQ(WallFlagGrid(5, 5), 0);  // the start cell is open

    // Walls ahead of the eye at (5, 0, 5): some wall quads are taken into the first view.
    EyeX = 5, EyeZ = 5, PosX = -5, PosZ = -5;
    BuildVisibleSet();
    int wall_faces_ahead = 0;
    for (int j = 1; j + 3 <= array_ubound(VisibleSet); j += 4)
      wall_faces_ahead += VisibleSet(j).Y == -2.0f && VisibleSet(j + 2).Y == 2.0f &&
                          VisibleSet(j).Z < 5.0f;
    EXPECT_GT(wall_faces_ahead, 8);
  }
  // Every texture format the viewer decodes is among them.
  for (const char* file : {"bricks.png", "stone.jpg", "planks.bmp"})
    EXPECT_TRUE(fs::exists(fs::path("SWAPP") / file)) << file;
}

}  // namespace
