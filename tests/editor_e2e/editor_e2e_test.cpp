// The editor program from its runnable folder on a private display: its toolbar, adding a
// texture through the picker, saving a map under a typed name, quitting with a save, and
// the question asked when its window is closed.
#include <gtest/gtest.h>

#include <string>

#include "editor_e2e/editor_on_display.h"
#include "mapfile/mapfile.h"

namespace editor_e2e {
namespace {

class Editor : public EditorOnDisplay {
 protected:
  // The map file `name` in the map folder, checked by the map reader's header test.
  bool MapSaved(const std::string& name) {
    std::string path;
    if (!FileInFolder(folder_ + "/map", name, &path)) return false;
    return IsMapFile(path) == 1;
  }
};

}  // namespace

TEST_F(Editor, StartsWithItsToolbarAndQuitsWithoutSaving) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  EXPECT_TRUE(Eventually([&] { return FileInFolder(folder_, "editor.ini"); }));
  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
}

TEST_F(Editor, AddTextureThroughThePickerThenSaveMapUnderATypedName) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  const Shot before = display_test::screenshot();
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());
  // The palette (right of the canvas) shows the texture in its first slot once the frame
  // after the picker is on the screen.
  auto changed = [&](const Shot& s) {
    int n = 0;
    for (int y = 80; y < 160; y += 2)
      for (int x = 930; x < 1010; x += 2) n += before.at(x, y) != s.at(x, y);
    return n;
  };
  const Shot after = display_test::screenshot_until([&](const Shot& s) { return changed(s) > 200; });
  EXPECT_GT(changed(after), 200) << "the palette shows the new texture";

  ClickButton(SaveMap.x, SaveMap.y);
  ASSERT_NO_FATAL_FAILURE(EnterMapName("typed map"));
  EXPECT_TRUE(Eventually([&] { return MapSaved("typed map.MAP"); }));
  EXPECT_TRUE(WaitFor(MapScreenShown)) << "back to the editor after saving";

  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
}

TEST_F(Editor, QuitYesSavesUnderTheTypedNameAndEnds) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());
  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(Yes.x, Yes.y);
  ASSERT_NO_FATAL_FAILURE(EnterMapName("last"));
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_TRUE(MapSaved("last.MAP"));
}

TEST_F(Editor, ClosingTheWindowAsksTheQuitQuestion) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  ASSERT_NE(window_, 0u);
  ASSERT_TRUE(display_test::window_close_request(window_));
  EXPECT_TRUE(WaitFor(QuitQuestionShown)) << "the question, in the window still open";
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace editor_e2e
