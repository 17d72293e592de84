// The editor started headless in a fresh program folder that holds the shipped icons and
// caption font, with helpers for scripted clicks and for looking at the screen.
#pragma once

#include <filesystem>
#include <string>

#include "editor/model/model.h"
#include "editor/shell/editor_main.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

class ShellTest : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    std::filesystem::copy(std::string(RUN_DIR) + "/ico", "ico");
    CopyCaptionFont();
  }
  static void CopyCaptionFont() {
    std::filesystem::copy_file(std::string(RUN_DIR) + "/arial.ttf", "arial.ttf");
  }

  // A press and its release at (x, y) queued together: a click shorter than one frame.
  static void QuickClick(int x, int y) {
    headless::mouse(headless::NOW, 0, x, y, 1);
    headless::mouse(headless::NOW, 0, x, y, 0);
  }
  // The centre of a toolbar button.
  static int CentreX(int button) { return ToolButtons(button).X + 26; }
  static int CentreY(int button) { return ToolButtons(button).Y + 16; }

  static Color Screen(int x, int y) { return pixel_get(display_get(), x, y); }
};
