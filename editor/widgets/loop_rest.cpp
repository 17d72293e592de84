/*
 * Snapshots a pass's outside inputs, and ends each pass resting or merely paced.
 */
#include "editor/widgets/loop_rest.h"

PassInputs PassInputsNow() {
  PassInputs p;
  p.mouseTaken = mouse_taken_count();
  return p;
}

void PassEnd(bool unchanged, double passesPerSecond) {
  if (unchanged)
    frame_rest(passesPerSecond);
  else
    frame_limit(passesPerSecond);
}
