// The model fixture with what the document dialog and the file picker draw: plain-coloured
// button faces, the shipped icons, and scripted clicks.
#pragma once

#include <filesystem>
#include <string>

#include "editor/model/icon_loader.h"
#include "editor/shell/dialog_box.h"
#include "editor/shell/document_dialog.h"
#include "editor/shell/file_picker.h"
#include "tests/editor_model/model_fixture.h"

class DialogTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    for (const char* icon : {"ot.ico", "ko.ico", "oke.ico", "sup.ico", "sdn.ico", "invalid.ico"})
      std::filesystem::copy_file(std::string(RUN_DIR) + "/ico/" + icon, std::string("ico/") + icon);
    // Every face its own colour: normal faces blue, hover faces green, told apart by entry.
    for (int i = 0; i <= 16; ++i) {
      ToolButtons(i).ImageNormal = Face(0xFF000080 + i);
      ToolButtons(i).ImageHover = Face(0xFF008000 + i);
    }
    Icons(5) = LOADICO("ico/ot.ico", 4);
    Icons(7) = LOADICO("ico/invalid.ico", 7);
    Icons(8) = LOADICO("ico/ko.ico", 1);
    Icons(9) = LOADICO("ico/oke.ico", 1);
    Icons(10) = LOADICO("ico/sup.ico", 7);
    Icons(11) = LOADICO("ico/sdn.ico", 7);
    dest_set(display_get());
  }

  static Handle Face(Color color) {
    Handle face = image_new(52, 33);
    dest_set(face);
    dest_clear(color);
    dest_set(display_get());
    return face;
  }
  static Color Normal(int entry) { return 0xFF000080 + entry; }
  static Color Hover(int entry) { return 0xFF008000 + entry; }

  // A click shorter than a frame: its press and release reach the queue together.
  static void Click(double frames, int x, int y) {
    headless::mouse(headless::AFTER_FRAMES, frames, x, y, 1);
    headless::mouse(headless::AFTER_FRAMES, frames, x, y, 0);
  }
  // The pointer moved there with no button held.
  static void Point(double frames, int x, int y) {
    headless::mouse(headless::AFTER_FRAMES, frames, x, y, 0);
  }
  static uint32_t Pixel(size_t frame, int x, int y) {
    return headless::frame_pixel(headless::frames().at(frame), x, y);
  }
  static uint32_t LastPixel(int x, int y) { return Pixel(headless::frames().size() - 1, x, y); }
  // Pixels of `color` in a rectangle of a presented frame.
  static int Count(size_t frame, int x1, int y1, int x2, int y2, uint32_t color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Pixel(frame, x, y) == color;
    return n;
  }
  // The whole of the MAP folder's file names.
  static std::vector<std::string> MapFiles() {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory("MAP")) return names;
    for (auto& e : std::filesystem::directory_iterator("MAP")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};
