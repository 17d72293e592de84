// The editor in a program folder whose name holds a "\", with a folder beside it named as that
// name would read with "/" for the "\", and in one renamed while it runs: every step works in
// the program's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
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

// The editor's folder renamed while the editor runs, with a folder put under its old name
// that holds an empty texture folder and map folder of its own.
class EditorFolderRenamed : public EditorOnDisplay {
 protected:
  void TearDown() override {
    EditorOnDisplay::TearDown();
    display_test::folder_remove(moved_);
  }
  void Rename() {
    moved_ = folder_ + "-moved";
    fs::rename(folder_, moved_);
    fs::create_directories(folder_ + "/textures");
    fs::create_directories(folder_ + "/map");
  }
  std::string moved_;
};

TEST_F(EditorFolderRenamed, TheEditorGoesOnInItUnderItsNewName) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  // Renamed while the picker is open: the texture chosen is the one it offered.
  ClickButton(AddTexture.x, AddTexture.y);
  ASSERT_TRUE(WaitFor(PickerShown)) << "the picker opens";
  Rename();
  const auto settings_written = fs::last_write_time(moved_ + "/editor.ini");
  MouseTo(300, 230);
  ASSERT_TRUE(WaitFor([](const Shot& s) { return PickerRowYellow(s, 1) && !PickerRowYellow(s, 0); }))
      << "the second row is highlighted";
  Tool({"xdotool", "click", "1"});
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "the texture is taken and the picker closes";

  ClickButton(SaveMap.x, SaveMap.y);
  ASSERT_NO_FATAL_FAILURE(EnterMapName("saved"));
  ASSERT_TRUE(Eventually([&] { return FileInFolder(moved_ + "/map", "saved.MAP"); }));
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "back to the editor after saving";

  ClickButton(SetGrid.x, SetGrid.y);
  ASSERT_TRUE(WaitFor(GridSetupShown)) << "Grid Setup opens with its icons";
  Click(GridDoneX, GridDoneY);
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "the dialog closes on Done";
  EXPECT_TRUE(Eventually([&] { return fs::last_write_time(moved_ + "/editor.ini") != settings_written; }))
      << "the settings are written in the renamed folder";

  // Load Map lists the renamed folder's maps, and the listing comes back to it.
  ClickButton(LoadMap.x, LoadMap.y);
  ASSERT_TRUE(WaitFor(PickerShown)) << "the picker opens";
  MouseTo(300, 222);
  ASSERT_TRUE(WaitFor([](const Shot& s) { return PickerRowYellow(s, 0); })) << "the saved map is offered";
  Tool({"xdotool", "click", "1"});
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "the picker closes on the click";
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());

  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/editor.ini"));
  EXPECT_TRUE(fs::is_empty(folder_ + "/map")) << "nothing is made under the old name";
  EXPECT_TRUE(fs::is_empty(folder_ + "/textures"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

}  // namespace editor_e2e
