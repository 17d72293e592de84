// Held keys and buttons around modifiers and error boxes, in a real window. It says "box"
// just before raising an error box (whose Yes makes it say "continued"), "click" for each
// later press of the left button; once "q" is typed and let go it drains the mouse and ends
// with "done held" followed by every key code key_down still reports held. Modes:
//   keys        "e" raises the box
//   click-box   the first press of the left button raises the box, with the button held
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void box_raise() {
  PLACE();
  say("box");
  file_open("no such folder/no such file", FILE_INPUT, 1);
  say("continued");
}

// Every code key_hit can give: the characters, then 256 times each scan code.
std::string held_codes() {
  std::string held = "held";
  for (int code = 1; code < 256; ++code)
    if (key_down(code) != 0) held += " " + std::to_string(code);
  for (int scan = 1; scan < 256; ++scan)
    if (key_down(256 * scan) != 0) held += " " + std::to_string(256 * scan);
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "keys";
  platform_start(1, argv, BACKEND_WINDOW);
  screen_set(image_new(1024, 768));
  box_fill(0, 0, 1023, 767, rgb_pack(0, 128, 128));
  frame_display();
  say("ready");
  bool boxed = false, left = false;
  auto mouse_drain = [&] {
    while (mouse_poll()) {
      const bool now = mouse_button(1) != 0;
      if (now && !left && mode == "click-box" && !boxed) {
        boxed = true;
        box_raise();
      } else if (now && !left) {
        say("click");
      }
      left = now;
    }
  };
  for (;;) {
    mouse_drain();
    const int hit = key_hit();
    if (hit == 'e' && mode == "keys") box_raise();
    if (hit == 'q') break;
  }
  while (key_down('q') != 0) {
  }
  mouse_drain();
  say("done " + held_codes());
  return 0;
}
