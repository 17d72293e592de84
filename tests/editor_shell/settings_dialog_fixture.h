// A fresh model with the default settings written to "editor.ini", the dialogs' icons in the
// program folder, and helpers to script the mouse and read what the dialogs showed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/model/settings.h"
#include "editor/shell/settings_dialogs.h"
#include "editor_model/model_fixture.h"

constexpr int LeftButton = 1;
constexpr uint32_t DialogGrey = 0xFF464646;

class SettingsDialogTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    for (const char* name : {"oke.ico", "ko.ico", "plus.ico", "minus.ico", "ok.ico",
                             "dvojsipka.bmp"})
      std::filesystem::copy_file(std::string(RUN_DIR) + "/ico/" + name, std::string("ico/") + name);
    LoadSettings();  // no file yet: the defaults
    MapWidth = 40;
    MapHeight = 30;
    ModelInit();
    SaveSettings();
  }

  // Between the cases of one test: fresh scripts, frames and clock, and a new screen.
  static void Restart() {
    headless::reset();
    screen_set(image_new(1024, 768));
  }

  // A press of the left button at (x, y) seen by the pass after `frame` frames were shown,
  // and its release `held` frames later.
  static void Click(int frame, int x, int y, int held = 1) {
    headless::mouse(headless::AFTER_FRAMES, frame, x, y, LeftButton);
    headless::mouse(headless::AFTER_FRAMES, frame + held, x, y, 0);
  }
  static void Press(int frame, int x, int y) {
    headless::mouse(headless::AFTER_FRAMES, frame, x, y, LeftButton);
  }
  static void MoveTo(int frame, int x, int y) { headless::mouse(headless::AFTER_FRAMES, frame, x, y); }
  // A release that comes while a loop waits for it without showing frames.
  static void ReleaseWhileWaiting(int x, int y) {
    headless::mouse(headless::AFTER_POLLS, 5000, x, y, 0);
  }
  static void KeyAt(int frame, int ascii, int scan = 0) {
    headless::key(headless::AFTER_FRAMES, frame, ascii, scan);
  }

  static std::string Ini() { return ReadFile("editor.ini"); }
  // The value text of one row of "editor.ini" (rows from 1), from column 40, trimmed.
  static std::string IniValue(int row) {
    const std::string text = Ini();
    size_t at = 0;
    for (int r = 1; r < row; ++r) at = text.find("\r\n", at) + 2;
    const std::string line = text.substr(at, text.find("\r\n", at) - at);
    return string_trim(line.size() > 39 ? line.substr(39) : "");
  }

  // Every image that exists, whatever its handle.
  static int AllValidImages() {
    const Handle newest = image_new(1, 1);
    int n = 0;
    for (Handle h = -2; h >= newest; --h) n += image_valid(h);
    image_free(newest);
    return n - 1;
  }

  // Whether the frame shows `text` in the 8 by 8 font, white over `ground`, with its first
  // character cell's top-left corner at (x, y).
  static bool ShowsText(const headless::Frame& frame, int x, int y, const std::string& text,
                        uint32_t ground = DialogGrey) {
    const int w = static_cast<int>(text.size()) * 8;
    const Handle expected = image_new(w, 8);
    const Handle was = dest_get();
    dest_set(expected);
    dest_clear(ground);
    font_set(8);
    print_mode_set(2);
    color_set(0xFFFFFFFF, ground);
    text_print_at(0, 0, text);
    dest_set(was);
    bool same = true;
    for (int py = 0; py < 8 && same; ++py)
      for (int px = 0; px < w && same; ++px)
        same = headless::frame_pixel(frame, x + px, y + py) == pixel_get(expected, px, py);
    image_free(expected);
    return same;
  }
  static const headless::Frame& LastFrame() { return headless::frames().back(); }
};
