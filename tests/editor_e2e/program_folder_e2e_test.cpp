// The editor in a program folder whose name holds a "\", with a folder beside it named as that
// name would read with "/" for the "\": every step works in the program's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_e2e/editor_on_display.h"
#include "mapfile/mapfile.h"

namespace editor_e2e {
namespace {

namespace fs = std::filesystem;

constexpr int GridDoneX = 340, GridDoneY = 515;

class BackslashFolder : public EditorOnDisplay {
 protected:
  // The runnable folder's copy moved into "bs\x" inside the test's folder, and an empty
  // "bs/x" beside it.
  void SetUp() override {
    EditorOnDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    real_ = folder_ + "/bs\\x";
    other_ = folder_ + "/bs/x";
    fs::create_directories(other_);
    fs::create_directory(real_);
    for (const char* entry : {"editor", "arial.ttf", "ico", "textures", "map"})
      fs::rename(folder_ + "/" + entry, real_ + "/" + entry);
  }
  bool StartIn(const std::string& folder) {
    editor_ = display_test::spawn({folder + "/editor"});
    window_ = display_test::window_find("editor");
    return WaitFor(ToolbarShown);
  }
  // Row `row` of the picker's list, highlighted, then taken by a click. The pointer's row is
  // counted in steps of 16 from y = 222, the rows drawn in steps of 15.
  void PickRow(int row) {
    MouseTo(300, 222 + 16 * row);
    ASSERT_TRUE(WaitFor([row](const Shot& s) { return PickerRowYellow(s, row); }))
        << "row " << row << " is highlighted";
    Tool({"xdotool", "click", "1"});
    ASSERT_TRUE(WaitFor(MapScreenShown)) << "the picker closes on the click";
  }

  std::string real_, other_;
};

}  // namespace

TEST_F(BackslashFolder, ListingsTexturesMapsSettingsAndIconsStayInTheProgramsFolder) {
  ASSERT_TRUE(StartIn(real_)) << display_test::stderr_text(editor_);
  // The picker's listing enters the texture folder and comes back; the texture taken from it.
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());
  ClickButton(SaveMap.x, SaveMap.y);
  ASSERT_NO_FATAL_FAILURE(EnterMapName("saved"));
  std::string saved;
  ASSERT_TRUE(Eventually([&] { return FileInFolder(real_ + "/map", "saved.MAP", &saved); }));
  // Read as a map from a copy: a path with a "\" is not one the test's own platform was given.
  EXPECT_TRUE(Eventually([&] {
    std::error_code ec;
    fs::copy_file(saved, folder_ + "/check.MAP", fs::copy_options::overwrite_existing, ec);
    return !ec && IsMapFile(folder_ + "/check.MAP") == 1;
  }));
  fs::remove(folder_ + "/check.MAP");
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "back to the editor after saving";

  // Load Map lists the map folder and loads the map saved there; the texture folder is found
  // where it was after that listing too.
  ClickButton(LoadMap.x, LoadMap.y);
  ASSERT_TRUE(WaitFor(PickerShown)) << "the picker opens";
  ASSERT_NO_FATAL_FAILURE(PickRow(0));
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());

  // Grid Setup loads its icons from the program's folder and writes the settings there.
  ClickButton(SetGrid.x, SetGrid.y);
  ASSERT_TRUE(WaitFor(GridSetupShown)) << "Grid Setup opens with its icons";
  Click(GridDoneX, GridDoneY);
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "the dialog closes on Done";

  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_TRUE(FileInFolder(real_, "editor.ini"));
  EXPECT_TRUE(fs::is_empty(other_)) << "nothing is made in the other folder";
}

}  // namespace editor_e2e
