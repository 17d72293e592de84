// The viewer's textures count against the budget for the pixels held at once: one that would
// pass it does not load, reported once like any texture that will not load.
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
  }
  static Handle ImageOfCell(int c) { return VertexTable(CellTable(c).FirstVertex).Image; }
};

TEST_F(ViewerTextureBudget, ATexturePastTheBudgetIsReportedOnceAndLeftOut) {
  std::vector<int32_t> wall{1, 2, 3}, none(3, -1);
  WriteFile("m.map", MakeMap({{"a.png", ImageFileBytes("png", 0xFFFF0000, BudgetSide)},
                              {"b.png", ImageFileBytes("png", 0xFF00FF00, BudgetSide)},
                              {"c.png", ImageFileBytes("png", 0xFF0000FF, BudgetSide)}},
                             0, 3, 1, wall, none, none));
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

}  // namespace
