// Message boxes in a real window. Modes:
//   error           a window, then a numbered error: "continued" when it is answered Yes
//   critical        a window, then a critical error (never prints "continued")
//   early-critical  a critical error before the program has a window
//   early-error     a numbered error before the program has a window
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {
void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "error";
  platform_start(1, argv, BACKEND_WINDOW);
  if (mode.rfind("early", 0) != 0) {
    screen_set(image_new(1024, 768));
    box_fill(0, 0, 1023, 767, rgb_pack(0, 128, 128));
    frame_display();
  }
  say("ready");
  if (mode == "critical" || mode == "early-critical") {
    error_critical(mode == "critical" ? "Out of memory" : "Cannot find dynamic library file");
  } else {
    PLACE();
    file_open("no such folder/no such file", FILE_INPUT, 1);
  }
  say("continued");
  return 0;
}
