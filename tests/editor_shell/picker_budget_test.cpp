// Pictures past the budget for the pixels held at once get no preview in the picker, and a
// preview holds only the pixels it shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/shell/file_picker.h"
#include "platform/backend.h"
#include "support/image_budget.h"
#include "tests/editor_model/model_fixture.h"

namespace {

class PickerBudgetTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    LeaveRoomForTwoAndAHalfTextures();
  }
};

TEST_F(PickerBudgetTest, ThePickerPreviewHoldsOnlyWhatIsShown) {
  std::filesystem::create_directory("TEXTURES");
  WriteFile("TEXTURES/a.bmp", SmallBmp(1, BudgetSide, BudgetSide));
  const int64_t before = image_bytes_held();
  PickerState s;
  ASSERT_TRUE(PickerOpen(s, "JPGBMPGIFPNG"));
  PickerFrame(s);
  ASSERT_LT(s.PreviewImage, -1);
  EXPECT_EQ(image_width(s.PreviewImage), 245);
  EXPECT_EQ(image_height(s.PreviewImage), 319);
  EXPECT_EQ(image_bytes_held() - before, 245 * 319 * 4);
  PickerClose(s);
}

TEST_F(PickerBudgetTest, NoPreviewOfATexturePastTheBudget) {
  std::filesystem::create_directory("TEXTURES");
  WriteFile("TEXTURES/a.bmp", SmallBmp(1, BudgetSide, BudgetSide));
  const Handle held = image_new(BudgetSide, BudgetSide * 2);
  PickerState s;
  ASSERT_TRUE(PickerOpen(s, "JPGBMPGIFPNG"));
  PickerFrame(s);
  EXPECT_EQ(s.PreviewImage, -1);
  PickerClose(s);
  image_free(held);
  ASSERT_TRUE(PickerOpen(s, "JPGBMPGIFPNG"));
  PickerFrame(s);
  EXPECT_LT(s.PreviewImage, -1);
  PickerClose(s);
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
