// Placeholder headless backend: answers every box with Yes. Replaced by the scripted one.
#include "platform/backend.h"

// Installs a backend with no window: every hook does nothing or answers a fixed value (the clock
// always 0, time of day 36000 seconds, a 1024 by 768 desktop, Yes to every error box), and the
// hooks it leaves unset stay null from the value-initialised Backend.
void backend_headless_install() {
  Backend b{};
  b.screen_opened = [](int, int) {};
  b.present = [](const FrameView&) {};
  b.auto_display = [](bool, const FrameView&) {};
  b.pump = [] {};
  b.error_box = [](const std::string&, const std::string&) { return true; };
  b.critical_box = [](const std::string&) {};
  b.clock = [] { return 0.0; };
  b.sleep = [](double) {};
  b.time_of_day = [] { return 36000.0; };
  b.pointer_shape = [](const std::string&) {};
  b.pointer_hide = [] {};
  b.pointer_move = [](int, int) {};
  b.fullscreen = [] {};
  b.desktop_width = [] { return 1024; };
  b.desktop_height = [] { return 768; };
  b.tone = [](double, double) {};
  b.close_window = [] {};
  backend_install(b);
}
