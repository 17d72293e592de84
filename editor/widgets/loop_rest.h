// How the editor's own modal loops rest. A loop's pass draws from its own values, the mouse
// events taken and the page's drawing state (which frame_rest watches). A pass that left all
// of them as it found them draws the same picture as the next one would, so the loop may sleep
// until input arrives or a deadline comes (frame_rest). A pass that changed any of them is followed by the next at
// the loop's own pace, so that the change shows as soon as it would without rest.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/platform.h"

// What every loop's picture draws from besides the loop's own values. A loop opened inside
// the pass (a list, a question) shows in the count of mouse events taken: it was opened by
// a press and returns after the release. The page's drawing state is not kept here: frame_rest
// itself never rests after a pass that left it changed.
struct PassInputs {
  long mouseTaken = 0;
  bool operator==(const PassInputs&) const = default;
};
PassInputs PassInputsNow();

// A value kept for comparing as its bits, so that a value that is no number (a hand-edited
// settings file) equals itself.
inline uint32_t ValueBits(float v) { return std::bit_cast<uint32_t>(v); }

// The end of a pass: the frame limit (0 for none), after a rest when `unchanged`.
void PassEnd(bool unchanged, double passesPerSecond);
