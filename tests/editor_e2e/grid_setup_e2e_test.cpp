// "Grid Setup" of the real editor on a private display: a map width changed with the
// dialog's spinner reaches "editor.ini" when the dialog is closed with "Done".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "editor_e2e/editor_on_display.h"
#include "platform/draw/font_data.h"

namespace editor_e2e {
namespace {

constexpr int WidthUpX = 430, WidthUpY = 370, DoneX = 340, DoneY = 515;
// A point of the dialog where nothing takes the mouse.
constexpr int RestX = 250, RestY = 480;

// The digit drawn in white with the built-in 8x8 font in the cell from (x, y); -2 for a cell
// with nothing drawn, -1 for anything else.
int DigitAt(const Shot& s, int x, int y) {
  unsigned char rows[8] = {};
  bool any = false;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (display_test::near(s.at(x + c, y + r), 0xFFFFFF, 8)) {
        rows[r] |= uint8_t(0x80 >> c);
        any = true;
      }
  if (!any) return -2;
  for (int digit = 0; digit <= 9; ++digit)
    if (std::equal(rows, rows + 8, font_cp437_8x8 + ('0' + digit) * 8)) return digit;
  return -1;
}

// The width the dialog shows: the digits in its field after the sign's blank; -1 when the
// field shows no number.
int ShownWidth(const Shot& s) {
  int value = 0, digits = 0;
  for (int x = 388; x < 420; x += 8) {
    const int digit = DigitAt(s, x, 375);
    if (digit == -2) break;
    if (digit == -1) return -1;
    value = value * 10 + digit;
    ++digits;
  }
  return digits > 0 ? value : -1;
}

// The upper width arrow outlined as the pointer hovers over it.
bool WidthUpHovered(const Shot& s) { return display_test::near(s.at(426, 369), 0xAAAAAA, 4); }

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
  ASSERT_TRUE(WaitFor([](const Shot& s) { return GridSetupShown(s) && ShownWidth(s) == 100; }))
      << "the dialog opens on the width 100";
  // The spinner steps once in every frame that finds the button held (a quick click, its
  // release taken with its press, steps once), so how many steps a press makes depends on how
  // long the editor sees it held: the test holds it until the width has grown, and reads what
  // it grew to once the pointer has left the arrow, which the editor takes after the release.
  MouseTo(WidthUpX, WidthUpY);
  ButtonDown(1);
  ASSERT_TRUE(WaitFor([](const Shot& s) { return ShownWidth(s) > 100; })) << "the width grows";
  ButtonUp(1);
  MouseTo(RestX, RestY);
  const Shot settled = display_test::screenshot_until([](const Shot& s) { return !WidthUpHovered(s); });
  ASSERT_FALSE(WidthUpHovered(settled)) << "the pointer leaves the arrow";
  const int width = ShownWidth(settled);
  ASSERT_GT(width, 100);
  Click(DoneX, DoneY);
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "the dialog closes on Done";
  EXPECT_TRUE(Eventually([&] { return SettingsValue(folder_, 2) == std::to_string(width); }))
      << SettingsValue(folder_, 2) << " against " << width;
  EXPECT_EQ(SettingsValue(folder_, 3), "100");

  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace editor_e2e
