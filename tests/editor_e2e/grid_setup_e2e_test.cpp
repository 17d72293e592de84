// "Grid Setup" of the real editor on a private display: a map width changed with the
// dialog's spinner reaches "editor.ini" when the dialog is closed with "Done".
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor_e2e/editor_on_display.h"

namespace editor_e2e {
namespace {

constexpr int WidthUpX = 430, WidthUpY = 370, DoneX = 340, DoneY = 515;

// The value of one row of the settings file (rows from 1), read from column 40.
std::string SettingsValue(const std::string& folder, int row) {
  std::string path;
  if (!FileInFolder(folder, "editor.ini", &path)) return "";
  std::ifstream in(path);
  std::string line;
  for (int r = 1; r <= row; ++r)
    if (!std::getline(in, line)) return "";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() < 40) return "";
  const std::string value = line.substr(39);
  const size_t first = value.find_first_not_of(' '), last = value.find_last_not_of(' ');
  return first == std::string::npos ? "" : value.substr(first, last - first + 1);
}

class GridSetupOnDisplay : public EditorOnDisplay {};

}  // namespace

TEST_F(GridSetupOnDisplay, NewMapWidthReachesTheSettingsFileOnDone) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  ASSERT_EQ(SettingsValue(folder_, 2), "100");
  ClickButton(SetGrid.x, SetGrid.y);
  ASSERT_TRUE(WaitFor(GridSetupShown)) << "the dialog opens";
  for (int i = 0; i < 3; ++i) {
    display_test::pause(0.2);
    Click(WidthUpX, WidthUpY);
  }
  display_test::pause(0.2);
  Click(DoneX, DoneY);
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "the dialog closes on Done";
  EXPECT_TRUE(Eventually([&] { return SettingsValue(folder_, 2) == "103"; }))
      << SettingsValue(folder_, 2);
  EXPECT_EQ(SettingsValue(folder_, 3), "100");

  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace editor_e2e
