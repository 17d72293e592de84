// The editor started from a private copy of its runnable folder on the test display, with
// what its tests do to it: clicks, typing, keys, and what they look for on the screen.
// Every test gets its own folder, so maps and settings written by one are never seen by
// another.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "window/display_support.h"

namespace editor_e2e {

using display_test::Shot;

constexpr int Width = 1024, Height = 768;

// A copy of the runnable folder: the program, its icons, caption font and textures, and an
// empty map folder. Removed again by display_test::folder_remove.
inline std::string MakeEditorFolder() {
  const std::string folder =
      display_test::folder_copy(RUN_DIR, {"editor", "arial.ttf", "ico", "textures"});
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::create_directory(folder + "/map", ec)) {
    display_test::folder_remove(folder);
    return "";
  }
  return folder;
}

// The files of `folder` whose names, compared without regard to case, equal `name`.
inline bool FileInFolder(const std::string& folder, const std::string& name, std::string* path = nullptr) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (lower(entry.path().filename().string()) == lower(name)) {
      if (path) *path = entry.path().string();
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- looking at the screen

// The latched "Draw Wall" shows its hover outline, "Quit" its normal one.
inline bool ToolbarShown(const Shot& s) {
  if (s.width != Width || s.height != Height) return false;
  return display_test::near(s.at(585 + 7, 680 + 7), 0xE3E37F, 4) &&
         display_test::near(s.at(585 + 7, 720 + 7), 0x898989, 4) &&
         display_test::near(s.at(945 + 20, 720 + 7), 0x898989, 4);
}

// The toolbar, with nothing open over the canvas: a dialog, the picker and the question
// boxes all cover at least one of these points, which lie inside empty cells (the canvas
// background between the grid lines) that no test paints.
inline bool MapScreenShown(const Shot& s) {
  if (!ToolbarShown(s)) return false;
  for (auto [x, y] : {std::pair{310, 305}, {510, 405}, {710, 455}})
    if (!display_test::near(s.at(x, y), 0x5F5F5F, 2)) return false;
  return true;
}

// The box of the "Save work and exit?" question.
inline bool QuitQuestionShown(const Shot& s) {
  return s.width == Width && display_test::near(s.at(410, 350), 0x9B7F7F, 4);
}

// The file picker's panel (0x464646) with the white frames of its "Ok" and "Back".
inline bool PickerShown(const Shot& s) {
  if (s.width != Width) return false;
  for (auto [x, y] : {std::pair{230, 175}, {600, 175}, {810, 560}, {240, 540}})
    if (!display_test::near(s.at(x, y), 0x464646, 2)) return false;
  return display_test::near(s.at(305, 533), 0xFFFFFF, 2) &&
         display_test::near(s.at(460, 533), 0xFFFFFF, 2);
}

// The name in row `row` (from 0) of the picker's list is drawn in yellow: the highlighted row.
inline bool PickerRowYellow(const Shot& s, int row) {
  int yellow = 0;
  for (int y = 220 + 15 * row; y < 235 + 15 * row; ++y)
    for (int x = 250; x < 400; ++x) yellow += display_test::near(s.at(x, y), 0xFFFF00, 2);
  return yellow > 10;
}

// The name entry of "Save MAP as:": the question box with the white lines above and below its
// input strip.
inline bool NameEntryShown(const Shot& s) {
  return QuitQuestionShown(s) && display_test::near(s.at(600, 370), 0xFFFFFF, 2) &&
         display_test::near(s.at(600, 390), 0xFFFFFF, 2);
}

// The strip has taken the click: the turning cursor stands at its left, in a character cell
// (410, 378 to 417, 385) of grey.
inline bool NameTypingShown(const Shot& s) {
  if (!NameEntryShown(s)) return false;
  int grey = 0;
  for (int y = 378; y <= 385; ++y)
    for (int x = 410; x <= 417; ++x) grey += display_test::near(s.at(x, y), 0x7D7F7F, 2);
  return grey > 20;
}

// "Grid Setup": the dialog's body and the top edges of the white frames of "Done" and "Back".
inline bool GridSetupShown(const Shot& s) {
  if (s.width != Width) return false;
  return display_test::near(s.at(210, 550), 0x464646, 2) &&
         display_test::near(s.at(810, 210), 0x464646, 2) &&
         display_test::near(s.at(360, 500), 0xFFFFFF, 2) &&
         display_test::near(s.at(700, 500), 0xFFFFFF, 2);
}

// A canvas cell, its centre at (x, y), shows a texture: many points across it differ from the
// empty canvas. A pointer resting on a painted cell brings up the yellow comment box beside it,
// which may lie over the cells around: a cell it covers is not taken as painted, while the tip
// of its pointer, on the very point under the pointer, is allowed for.
inline bool CellPainted(const Shot& s, int x, int y) {
  int differing = 0, yellow = 0;
  for (int dy = -8; dy <= 8; dy += 4)
    for (int dx = -8; dx <= 8; dx += 4) {
      const uint32_t c = s.at(x + dx, y + dy);
      if (display_test::near(c, 0xFFFF00, 40))
        ++yellow;
      else
        differing += !display_test::near(c, 0x5F5F5F, 2);
    }
  return differing >= 5 && yellow <= 2;
}

// Takes screenshots until `pred` holds; whether it came to hold.
template <class Pred>
bool WaitFor(Pred pred, double seconds = display_test::PATIENCE) {
  return pred(display_test::screenshot_until(pred, seconds));
}

// ---------------------------------------------------------------- acting on it

inline int Tool(const std::vector<std::string>& args) { return display_test::run_tool(args); }

// A quick click, as a hand or a script makes it: press and release at once.
inline void Click(int x, int y) {
  Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
  Tool({"xdotool", "click", "1"});
}
inline void ClickButton(int button_x, int button_y) { Click(button_x + 26, button_y + 16); }
inline void Type(const std::string& text) { Tool({"xdotool", "type", "--delay", "60", text}); }
inline void Key(const std::string& name) { Tool({"xdotool", "key", name}); }
inline void MouseTo(int x, int y) { Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }
inline void ButtonDown(int button) { Tool({"xdotool", "mousedown", std::to_string(button)}); }
inline void ButtonUp(int button) { Tool({"xdotool", "mouseup", std::to_string(button)}); }

// A drag over the canvas, step by step. The editor takes every mouse event queued when it
// looks: a move sent before it has taken the press would be taken with it and move the press
// point, so each step waits until the screen shows it taken. A held drag (the right button's
// band, a block in "In blocks") outlines the rectangle from the press point to the pointer in
// white over the last frame, starting as the one pixel of the press point; the points chosen
// lie inside cells, where nothing else is white.
inline bool WhiteAt(const Shot& s, int x, int y) { return display_test::near(s.at(x, y), 0xFFFFFF, 8); }
inline void CanvasPress(int button, int x, int y) {
  MouseTo(x, y);
  ASSERT_FALSE(WhiteAt(display_test::screenshot(), x, y)) << "a press point already white";
  ButtonDown(button);
  ASSERT_TRUE(WaitFor([&](const Shot& s) { return WhiteAt(s, x, y); })) << "the press is taken";
}
// With the button held: the outline's corner follows the pointer.
inline void CanvasDragTo(int x, int y) {
  ASSERT_FALSE(WhiteAt(display_test::screenshot(), x, y)) << "a drag point already white";
  MouseTo(x, y);
  ASSERT_TRUE(WaitFor([&](const Shot& s) { return WhiteAt(s, x, y); })) << "the move is taken";
}

// Toolbar buttons by their top-left corners.
struct Button {
  int x, y;
};
constexpr Button AddTexture{945, 680}, LoadMap{765, 680}, SaveMap{765, 720}, Quit{585, 720},
    SetGrid{705, 720}, Yes{412, 380}, No{480, 380};

// The editor started from its own folder; waits until its toolbar is on the screen.
class EditorOnDisplay : public display_test::DisplaySuite {
 protected:
  void SetUp() override {
    DisplaySuite::SetUp();
    if (IsSkipped()) return;
    folder_ = MakeEditorFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    if (editor_.pid > 0) display_test::kill_child(editor_);
    display_test::folder_remove(folder_);
  }

  // Starts the editor and answers whether its toolbar came up.
  bool Start() {
    editor_ = display_test::spawn({folder_ + "/editor"});
    window_ = display_test::window_find("editor");
    const Shot s = display_test::screenshot_until(ToolbarShown);
    return ToolbarShown(s);
  }
  int WaitExit(double seconds = display_test::PATIENCE) { return display_test::wait_exit(editor_, seconds); }
  // Types a map name into the name entry once it is open, and confirms it with Enter. Keys
  // typed before the strip has taken the click are not kept, so typing waits for it.
  void EnterMapName(const std::string& name) {
    ASSERT_TRUE(WaitFor(NameEntryShown)) << "the name entry opens";
    Click(500, 378);  // the input strip
    ASSERT_TRUE(WaitFor(NameTypingShown)) << "the strip takes the click";
    Type(name);
    Key("Return");
  }

  // "Add Texture", then a click on the second row of the picker's list: that texture is added
  // and selected. The click waits until the row shows the pointer taken: its name turns yellow.
  void AddTextureThroughPicker() {
    ClickButton(AddTexture.x, AddTexture.y);
    ASSERT_TRUE(WaitFor(PickerShown)) << "the picker opens";
    MouseTo(300, 230);
    ASSERT_TRUE(WaitFor([](const Shot& s) { return PickerRowYellow(s, 1) && !PickerRowYellow(s, 0); }))
        << "the second row is highlighted";
    Tool({"xdotool", "click", "1"});
    ASSERT_TRUE(WaitFor(MapScreenShown)) << "the picker closes on the click";
  }

  // Polls a condition that is not on the screen (a file, a setting) until it holds.
  template <class Pred>
  bool Eventually(Pred pred, double seconds = display_test::PATIENCE) {
    const double end = display_test::now() + seconds;
    while (!pred()) {
      if (display_test::now() > end) return false;
      display_test::pause(0.1);
    }
    return true;
  }

  std::string folder_;
  display_test::Child editor_;
  unsigned long window_ = 0;
};

}  // namespace editor_e2e
