// The toolbar on the bottom panel and the dialog buttons: their faces, made once at
// start-up, and their per-frame drawing and hit test.
#pragma once

#include <string>

// Where the caption of a 52 by 33 button face is written: one or two lines.
struct CaptionLayout {
  std::string Line1, Line2;  // Line2 empty for a one-line caption
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
CaptionLayout ButtonCaptionLayout(const std::string& caption);

// Loads the caption font into ButtonFont and renders the hover and normal faces of every
// ToolButtons entry. The drawing destination and its font are the same afterwards.
void BuildButtonImages();
// Draws the live buttons; the index of the live button under the pointer while the left
// button is held, else 0.
float ToolbarHitTest();
