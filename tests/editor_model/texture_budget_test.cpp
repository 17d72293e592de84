// Textures past the budget for the pixels held at once are refused like files that do not
// decode: Load Map leaves their entries without an image.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "support/image_budget.h"
#include "tests/editor_model/model_fixture.h"

namespace {

class TextureBudgetTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    LeaveRoomForTwoAndAHalfTextures();
  }
};

TEST_F(TextureBudgetTest, LoadMapLeavesTexturesPastTheBudgetWithoutAnImage) {
  std::vector<int32_t> wall{1, 2, 3}, none(3, -1);
  WriteFile("m.map", MakeMap({{"a.bmp", SmallBmp(1, BudgetSide, BudgetSide)},
                              {"b.bmp", SmallBmp(2, BudgetSide, BudgetSide)},
                              {"c.bmp", SmallBmp(3, BudgetSide, BudgetSide)}},
                             3, 3, 1, wall, none, none));
  LoadMap("m.map");
  ASSERT_EQ(TextureList.count(), 3);
  EXPECT_LT(TextureList(0).Handle, -1);
  EXPECT_LT(TextureList(1).Handle, -1);
  EXPECT_FALSE(TextureList(2).Handle < -1);
  EXPECT_EQ(TextureList(2).FilePath, "TEXTURES\\c.bmp");
  EXPECT_EQ(ReadFile("TEXTURES/c.bmp"), SmallBmp(3, BudgetSide, BudgetSide));
  EXPECT_TRUE(error_log().empty());
  // Loading the map again frees the old textures first: all fit as before.
  LoadMap("m.map");
  EXPECT_LT(TextureList(1).Handle, -1);
  EXPECT_FALSE(TextureList(2).Handle < -1);
}

// Two textures refused after loaded ones: each keeps its own cells through a save, and the
// saved map is the loaded one byte for byte.
TEST_F(TextureBudgetTest, TexturesPastTheBudgetKeepTheirCellsThroughASave) {
  std::vector<int32_t> top{1, 2, 3, 4}, bottom{4, 3, 2, 1}, none(8, -1), wall = top;
  wall.insert(wall.end(), bottom.begin(), bottom.end());
  const std::string map = MakeMap({{"a.bmp", SmallBmp(1, BudgetSide, BudgetSide)},
                                   {"b.bmp", SmallBmp(2, BudgetSide, BudgetSide)},
                                   {"c.bmp", SmallBmp(3, BudgetSide, BudgetSide)},
                                   {"d.bmp", SmallBmp(4, BudgetSide, BudgetSide)}},
                                  8, 4, 2, wall, none, none);
  WriteFile("m.map", map);
  LoadMap("m.map");
  ASSERT_EQ(TextureList.count(), 4);
  EXPECT_FALSE(TextureList(2).Handle < -1);
  EXPECT_FALSE(TextureList(3).Handle < -1);
  std::string name = "saved.MAP";
  ASSERT_TRUE(SaveMap(name));
  EXPECT_EQ(ReadFile("MAP/saved.MAP"), map);
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
