// A fresh model with a 1024 by 768 headless screen, plus what the hover and comment box
// tests share: loaded texture handles, the mouse put somewhere, and the screen's pixels.
#pragma once

#include "editor/canvas/map_screen.h"
#include "editor_model/model_fixture.h"

class HoverTest : public ModelTest {
 protected:
  static constexpr Color Yellow = 0xFFFFFF00, Grey = 0xFF7F7F7F;

  // A loaded image appended to the texture list; answers its handle.
  static int32_t AddLoaded() {
    int32_t h = image_new(4, 4);
    array_redim_preserve(TextureList, TextureList.hi + 1);
    TextureList(TextureList.hi) = {h, "TEXTURES\\t.png"};
    return h;
  }
  static void AddEntry(int32_t handle) {
    array_redim_preserve(TextureList, TextureList.hi + 1);
    TextureList(TextureList.hi) = {handle, ""};
  }
  static void Latch(int button) {
    for (int b : {BtnDrawFloor, BtnDrawCeiling, BtnDrawWall}) ToolButtons(b).Active = b == button;
  }
  // The mouse at (x, y), taken from the queue and noted as the frame's earlier steps would
  // have; the time of that activity stays LastMouseTime as the test sets it.
  static void MouseAt(int x, int y) {
    headless::mouse(headless::NOW, 0, x, y);
    while (mouse_poll() != 0) {
    }
    MouseEventsNoted = mouse_taken_count();
  }
  static Color Pixel(int x, int y) { return pixel_get(0, x, y); }
  static int CountColor(Color c) {
    int n = 0;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) n += Pixel(x, y) == c;
    return n;
  }
};
