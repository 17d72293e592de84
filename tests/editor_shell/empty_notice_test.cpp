// The "Map is empty!" notice, shown when a save finds no loaded texture.
#include <gtest/gtest.h>

#include "editor/shell/dialog_box.h"
#include "editor/shell/document_dialog.h"
#include "tests/editor_model/model_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;

class EmptyNoticeTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    normal_ = image_new(52, 33);
    hover_ = image_new(52, 33);
    dest_set(normal_);
    dest_clear(0xFF0000FF);
    dest_set(hover_);
    dest_clear(0xFF00FF00);
    dest_set(display_get());
    ToolButtons(BtnOk).ImageNormal = normal_;
    ToolButtons(BtnOk).ImageHover = hover_;
  }
  Handle normal_ = 0, hover_ = 0;
};

TEST_F(EmptyNoticeTest, SaveWithoutTexturesShowsTheNoticeUntilOk) {
  WallGrid(1, 1) = -1;  // painted with a failed texture: still nothing to save
  TextureList(0) = {-1, "TEXTURES\\gone.png"};
  // A click on the face's top edge does nothing; a click inside the hit rectangle closes.
  headless::mouse(headless::AFTER_FRAMES, 1, 510, 385, 1);
  headless::mouse(headless::AFTER_FRAMES, 2, 510, 385, 0);
  headless::mouse(headless::AFTER_FRAMES, 3, 520, 400, 0);
  headless::mouse(headless::AFTER_FRAMES, 4, 520, 400, 1);
  headless::mouse(headless::AFTER_FRAMES, 5, 520, 400, 0);
  std::string name = "x.MAP";
  EXPECT_FALSE(SaveMapOrNotice(name));
  EXPECT_FALSE(std::filesystem::exists("MAP"));
  EXPECT_EQ(DialogMode, 1);

  const auto& frames = headless::frames();
  ASSERT_GE(frames.size(), 5u);
  const headless::Frame& first = frames.front();
  EXPECT_EQ(headless::frame_pixel(first, 398, 343), kWhite);
  EXPECT_EQ(headless::frame_pixel(first, 401, 420), kRed);
  EXPECT_EQ(headless::frame_pixel(first, 600, 420), kRed);
  EXPECT_EQ(headless::frame_pixel(first, 520, 400), 0xFF0000FFu);  // the normal Ok face
  const headless::Frame& hovering = frames[frames.size() - 2];
  EXPECT_EQ(headless::frame_pixel(hovering, 520, 400), 0xFF00FF00u);  // hover face
  // Some text was drawn on the box.
  int white = 0;
  for (int x = 500; x < 620; ++x)
    for (int y = 360; y < 376; ++y) white += headless::frame_pixel(first, x, y) == kWhite;
  EXPECT_GT(white, 20);
}

TEST_F(EmptyNoticeTest, RepeatedNoticesLeaveNoImagesBehind) {
  std::string text = "ignored";
  const int before = ValidImages();
  for (int i = 0; i < 3; ++i) {
    headless::mouse(headless::AFTER_FRAMES, 1, 520, 400, 1);
    headless::mouse(headless::AFTER_FRAMES, 2, 520, 400, 0);
    DocumentDialog(text, DocMapEmpty);
    EXPECT_EQ(ValidImages(), before);
  }
  EXPECT_EQ(error_log().size(), 0u);
}

}  // namespace
