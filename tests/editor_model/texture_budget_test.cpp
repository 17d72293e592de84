// Textures past the budget for the pixels held at once are refused like files that do not
// decode (Load Map leaves their entries without an image), but not in silence: one box for the
// load says they are refused for want of memory, how many, and names the first.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/control.h"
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

// The one box of a load, the line naming the textures included.
const char* const kRefusedBox =
    "In LoadMap:\nOut of memory\nTextures concerned: 3, the first \"c.bmp\"\n\nContinue?";

// Two textures fit; the three after them do not, and bytes that are no picture among them are
// passed over without a word, as ever.
TEST_F(TextureBudgetTest, LoadMapSaysOnceWhichTexturesMemoryRefused) {
  std::vector<int32_t> wall{1, 2, 3, 4, 5, 6}, none(6, -1);
  WriteFile("m.map", MakeMap({{"a.bmp", SmallBmp(1, BudgetSide, BudgetSide)},
                              {"b.bmp", SmallBmp(2, BudgetSide, BudgetSide)},
                              {"c.bmp", SmallBmp(3, BudgetSide, BudgetSide)},
                              {"x.bmp", "no picture"},
                              {"d.bmp", SmallBmp(4, BudgetSide, BudgetSide)},
                              {"e.bmp", SmallBmp(5, BudgetSide, BudgetSide)}},
                             6, 3, 2, wall, none, none));
  // Loading the map again frees the old textures first: the same fit, and the same one box.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    const size_t boxes = headless::boxes().size();
    LoadMap("m.map");
    ASSERT_EQ(TextureList.count(), 6);
    EXPECT_LT(TextureList(0).Handle, -1);
    EXPECT_LT(TextureList(1).Handle, -1);
    for (int i = 2; i < 6; ++i) EXPECT_FALSE(TextureList(i).Handle < -1) << i;
    EXPECT_EQ(WallGrid(2, 1), TextureList(1).Handle);
    EXPECT_EQ(TextureList(2).FilePath, "TEXTURES\\c.bmp");
    EXPECT_EQ(ReadFile("TEXTURES/c.bmp"), SmallBmp(3, BudgetSide, BudgetSide));
    ASSERT_EQ(headless::boxes().size(), boxes + 1);
    EXPECT_EQ(headless::boxes().back().title, "Unhandled Error #7");
    EXPECT_EQ(headless::boxes().back().text, kRefusedBox);
  }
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
  EXPECT_EQ(error_last(), ERR_OUT_OF_MEMORY);
  error_log_clear();
  std::string name = "saved.MAP";
  ASSERT_TRUE(SaveMap(name));
  EXPECT_EQ(ReadFile("MAP/saved.MAP"), map);
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
