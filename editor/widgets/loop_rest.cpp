#include "editor/widgets/loop_rest.h"

PassInputs PassInputsNow() {
  PassInputs p;
  p.mouseTaken = mouse_taken_count();
  p.foreground = color_foreground_get();
  p.background = color_background_get();
  p.font = font_get();
  p.printMode = print_mode_get();
  return p;
}

void PassEnd(bool unchanged, double passesPerSecond) {
  if (unchanged && !LoopsNeverRest)
    frame_rest(passesPerSecond);
  else
    frame_limit(passesPerSecond);
}
