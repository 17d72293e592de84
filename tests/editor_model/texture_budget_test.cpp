// Textures past the budget for the pixels held at once are refused like files that do not
// decode: Load Map leaves their entries without an image.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "tests/editor_model/model_fixture.h"

namespace {

constexpr int Side = 512;
constexpr int64_t TextureBytes = int64_t(Side) * Side * 4;

class TextureBudgetTest : public ModelTest {
 protected:
  // Room for two and a half textures beside what is held already.
  void SetUp() override {
    ModelTest::SetUp();
    image_budget_set(image_bytes_held() + TextureBytes * 5 / 2);
  }
};

TEST_F(TextureBudgetTest, LoadMapLeavesTexturesPastTheBudgetWithoutAnImage) {
  std::vector<int32_t> wall{1, 2, 3}, none(3, -1);
  WriteFile("m.map", MakeMap({{"a.bmp", SmallBmp(1, Side, Side)},
                              {"b.bmp", SmallBmp(2, Side, Side)},
                              {"c.bmp", SmallBmp(3, Side, Side)}},
                             3, 3, 1, wall, none, none));
  LoadMap("m.map");
  ASSERT_EQ(TextureList.count(), 3);
  EXPECT_LT(TextureList(0).Handle, -1);
  EXPECT_LT(TextureList(1).Handle, -1);
  EXPECT_EQ(TextureList(2).Handle, -1);
  EXPECT_EQ(TextureList(2).FilePath, "TEXTURES\\c.bmp");
  EXPECT_EQ(ReadFile("TEXTURES/c.bmp"), SmallBmp(3, Side, Side));
  EXPECT_TRUE(error_log().empty());
  // Loading the map again frees the old textures first: all fit as before.
  LoadMap("m.map");
  EXPECT_LT(TextureList(1).Handle, -1);
  EXPECT_EQ(TextureList(2).Handle, -1);
}

}  // namespace
