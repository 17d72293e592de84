// Pictures past the budget for the pixels held at once get no preview in the picker, and a
// preview holds only the pixels it shows. Chosen, such a picture says why it is not taken: one
// box naming the cause and the file, in the picker and in Add Texture.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/shell/file_picker.h"
#include "editor/shell/toolbar_dispatch.h"
#include "platform/backend.h"
#include "platform/headless/control.h"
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

// Enter on a picture past the budget: the picker stays open and says why, once for the entry
// while the listing stands; the picture that fits is then taken without a word.
TEST_F(PickerBudgetTest, EnterOnATexturePastTheBudgetSaysWhyOnce) {
  std::filesystem::create_directory("TEXTURES");
  WriteFile("TEXTURES/a.bmp", SmallBmp(1, BudgetSide, BudgetSide));
  WriteFile("TEXTURES/b.bmp", SmallBmp(2, BudgetSide, BudgetSide * 3));
  PickerState s;
  ASSERT_TRUE(PickerOpen(s, "JPGBMPGIFPNG"));
  const int big = s.PickList(0) == "b.bmp" ? 0 : 1;
  ASSERT_EQ(s.PickList(big), "b.bmp");
  s.PickSelected = big;
  for (int enter = 0; enter < 2; ++enter) {
    headless::key(headless::NOW, 0, '\r');
    EXPECT_FALSE(PickerFrame(s)) << enter;
  }
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error #7");
  const std::string& text = headless::boxes()[0].text;  // its first line names the routine
  EXPECT_EQ(text.substr(text.find('\n') + 1),
            "Out of memory\nFiles concerned: 1, the first \"b.bmp\"\n\nContinue?");
  s.PickSelected = 1 - big;
  headless::key(headless::NOW, 0, '\r');
  EXPECT_TRUE(PickerFrame(s));
  EXPECT_EQ(s.Result, dir_current() + "\\textures\\a.bmp");
  PickerClose(s);
  EXPECT_EQ(headless::boxes().size(), 1u);
}

// A picture taken by the picker but past the budget by the time Add Texture loads it: one box
// naming the cause and the file, and the texture list and palette as they were.
TEST_F(PickerBudgetTest, AddTextureOfAPicturePastTheBudgetSaysWhy) {
  std::filesystem::create_directory("TEXTURES");
  WriteFile("TEXTURES/big.bmp", SmallBmp(1, BudgetSide, BudgetSide * 3));
  WriteFile("TEXTURES/junk.png", "no picture");
  const Handle kept = image_new(4, 4);
  array_redim(TextureList, 0, 0);
  TextureList(0) = {kept, "TEXTURES\\kept.bmp"};
  PaletteFirst = 0, PaletteLast = 6, PaletteSelected = 0;
  AddTextureFile(dir_current() + "\\textures\\junk.png");
  EXPECT_TRUE(headless::boxes().empty()) << "no picture: passed over without a word";
  AddTextureFile(dir_current() + "\\textures\\big.bmp");
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title, "Unhandled Error #7");
  EXPECT_EQ(headless::boxes()[0].text,
            "In AddTextureFile:\nOut of memory\nFiles concerned: 1, the first \"big.bmp\"\n\n"
            "Continue?");
  ASSERT_EQ(TextureList.count(), 1);
  EXPECT_EQ(TextureList(0).Handle, kept);
  EXPECT_EQ(PaletteLast, 6);
  EXPECT_EQ(PaletteSelected, 0);
  EXPECT_EQ(NewTextureHandle, -1);
}

}  // namespace
