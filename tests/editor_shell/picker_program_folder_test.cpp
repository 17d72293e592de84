// The file picker after the program's folder was renamed and another folder put under its old
// name: the file it offers and answers is the one in the folder the editor started in.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend.h"
#include "tests/editor_shell/dialog_fixture.h"

namespace {

namespace fs = std::filesystem;

class PickerProgramFolder : public DialogTest {
 protected:
  void TearDown() override {
    PickerClose(s_);
    DialogTest::TearDown();
  }
  PickerState s_;
};

TEST_F(PickerProgramFolder, ARenamedFolderIsStillTheOneChosenFrom) {
  const std::string program = folder_ + "/prog", moved = folder_ + "/moved";
  fs::create_directories(program + "/textures");
  WriteFile(program + "/textures/a.bmp", SmallBmp(1));
  program_folder_hold(program);
  const std::string here = dir_current();
  ASSERT_TRUE(PickerOpen(s_, "JPGBMPGIFPNG"));
  fs::rename(program, moved);
  fs::create_directories(program + "/textures");
  WriteFile(program + "/textures/a.bmp", "not an image");
  PickerFrame(s_);
  headless::key(headless::NOW, 0, '\r', 0);
  ASSERT_TRUE(PickerFrame(s_)) << "the texture of the folder the editor started in loads";
  EXPECT_EQ(s_.Result, here + "\\textures\\a.bmp");
  const Handle chosen = image_load(s_.Result), original = image_load(moved + "/textures/a.bmp");
  ASSERT_LT(chosen, -1);
  ASSERT_LT(original, -1);
  EXPECT_EQ(pixel_get(chosen, 0, 0), pixel_get(original, 0, 0));
  EXPECT_EQ(ReadFile(program + "/textures/a.bmp"), "not an image");
  EXPECT_EQ(std::distance(fs::directory_iterator(program + "/textures"), fs::directory_iterator()), 1);
}

}  // namespace
