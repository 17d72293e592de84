// The viewer's textures count against the budget for the pixels held at once, and with what the
// display keeps of them (OpenGL's textures in the window): one that would pass it does not
// load, reported once like any texture that will not load.
#include <filesystem>

#include "platform/backend.h"
#include "support/image_budget.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

class ViewerTextureBudget : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
    saved_ = backend();
  }
  void TearDown() override {
    backend_install(saved_);
    MapFolderTest::TearDown();
  }
  static Handle ImageOfCell(int c) { return VertexTable(CellTable(c).FirstVertex).Image; }
  static void WriteThreeTextureMap() {
    std::vector<int32_t> wall{1, 2, 3}, none(3, -1);
    WriteFile("m.map", MakeMap({{"a.png", ImageFileBytes("png", 0xFFFF0000, BudgetSide)},
                                {"b.png", ImageFileBytes("png", 0xFF00FF00, BudgetSide)},
                                {"c.png", ImageFileBytes("png", 0xFF0000FF, BudgetSide)}},
                               0, 3, 1, wall, none, none));
  }
  Backend saved_{};
};

// A display that keeps one more copy of each texture's pixels.
int64_t OneCopy(int width, int height) { return int64_t(width) * height * 4; }

TEST_F(ViewerTextureBudget, ATexturePastTheBudgetIsReportedOnceAndLeftOut) {
  WriteThreeTextureMap();
  LeaveRoomForTwoAndAHalfTextures();
  LoadWorld("m.map");
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, ERR_INVALID_HANDLE);
  ASSERT_EQ(array_ubound(CellTable), 3);
  EXPECT_LE(ImageOfCell(1), HARDWARE_FIRST);
  EXPECT_EQ(pixel_get(ImageOfCell(2), 0, 0), 0xFF00FF00u);
  EXPECT_EQ(ImageOfCell(3), 0);
  EXPECT_EQ(WallFlagGrid(2, 0), 1);
}

TEST_F(ViewerTextureBudget, WhatTheDisplayKeepsOfATextureCountsToo) {
  backend().texture_bytes = OneCopy;
  WriteThreeTextureMap();
  LeaveRoomForTwoAndAHalfTextures();
  LoadWorld("m.map");
  ASSERT_EQ(error_log().size(), 2u) << "one report for each texture left out";
  for (const ErrorRecord& e : error_log()) EXPECT_EQ(e.number, ERR_INVALID_HANDLE);
  ASSERT_EQ(array_ubound(CellTable), 3);
  EXPECT_EQ(pixel_get(ImageOfCell(1), 0, 0), 0xFFFF0000u);
  EXPECT_EQ(ImageOfCell(2), 0);
  EXPECT_EQ(ImageOfCell(3), 0);
  EXPECT_EQ(WallFlagGrid(1, 0), 1) << "a wall whose texture is left out stays a wall";
  EXPECT_EQ(WallFlagGrid(2, 0), 1);
}

}  // namespace
