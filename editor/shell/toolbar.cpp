/*
 * Makes the two faces of each toolbar and dialog button once, then draws and hit-tests them in
 * each frame. BuildButtonImages loads the caption font and lays out each caption with
 * ButtonCaptionLayout. It renders a hover face and a normal face through ButtonFace, which sends
 * drawing into the new image, and afterwards restores the destination and font it found.
 * ToolbarHitTest reads DialogMode to choose which buttons are live, draws them and reports the one
 * pressed.
 */
#include "editor/shell/toolbar.h"
#include "editor/canvas/screen_picture.h"

#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

// The size of each face image, which the hit test also uses as the button's area.
constexpr int FaceWidth = 52, FaceHeight = 33;
// Used when neither caption font file loads: its 8 by 8 cells keep two lines apart.
constexpr Handle FallbackFont = 8;

struct FaceColors {
  Color outline, fill, text;
};
constexpr FaceColors HoverColors = {0xFFE3E37F, 0xFF7F7F7F, 0xFFFFFFFF};
constexpr FaceColors NormalColors = {0xFF898989, 0xFF6B6B6B, 0xFF010101};

std::string CaptionFontFile() {
  const std::string system = env_get("SYSTEMROOT") + "\\fonts\\arial.ttf";
  return file_exists(system) ? system : "arial.ttf";
}

// The byte 255 after "Ok" and "No" counts in the layout but is no letter: the caption
// font would draw it as a y with diaeresis.
std::string Printed(std::string line) {
  for (char& c : line)
    if (static_cast<unsigned char>(c) == 255) c = ' ';
  return line;
}

Handle ButtonFace(const CaptionLayout& layout, const FaceColors& colors, Handle font) {
  const Handle face = image_new(FaceWidth, FaceHeight, 32);
  dest_set(face);
  font_set(font);
  box_draw(7, 7, 49, 29, colors.outline);
  box_fill(8, 8, 48, 28, colors.fill);
  print_mode_set(2);
  color_set_foreground(colors.text);
  text_print_at(layout.X1, layout.Y1, Printed(layout.Line1));
  if (!layout.Line2.empty()) text_print_at(layout.X2, layout.Y2, Printed(layout.Line2));
  color_set_foreground(0xFFFFFFFF);
  return face;
}

}  // namespace

CaptionLayout ButtonCaptionLayout(const std::string& caption) {
  const std::string trimmed = string_trim(caption);
  const size_t blank = trimmed.find(' ');
  const int n = static_cast<int>(trimmed.size());
  // s is the length of the first line: up to and including the first blank, or 0 for a single
  // word. For "Set Grid", n is 8 and s is 4, which gives "Set " and "Grid".
  const int s = blank == std::string::npos ? 0 : static_cast<int>(blank) + 1;
  CaptionLayout layout;
  if (s != 0 && n >= 6) {
    layout.Line1 = string_left(caption, s);
    layout.Line2 = string_right(string_rtrim(caption), n - s);
    // Shorter lines start further right: a line of 4 characters gets X = 40/4 + 8 = 18.
    layout.X1 = 40.0 / layout.Line1.size() + 8;
    layout.Y1 = 10;
    layout.X2 = 40.0 / layout.Line2.size() + 8;
    layout.Y2 = 20;
  } else {
    layout.Line1 = string_rtrim(caption);
    layout.X1 = 40.0 / layout.Line1.size() + 8;
    layout.Y1 = 15;
  }
  return layout;
}

void BuildButtonImages() {
  PLACE();
  ButtonFont = static_cast<float>(font_load(CaptionFontFile(), 9, "BOLD"));
  if (ButtonFont == -1) {
    // Said once, rather than once for every face drawn in a font that is not there.
    error_raise(ERR_FILE_NOT_FOUND);
    ButtonFont = FallbackFont;
  }
  const Handle font = static_cast<Handle>(ButtonFont);
  const Handle destination = dest_get();
  const Handle destination_font = font_get();
  for (int i = ToolButtons.lo; i <= ToolButtons.hi; ++i) {
    ToolButton& b = ToolButtons(i);
    const CaptionLayout layout = ButtonCaptionLayout(b.Caption);
    b.ImageHover = ButtonFace(layout, HoverColors, font);
    b.ImageNormal = ButtonFace(layout, NormalColors, font);
  }
  dest_set(destination);
  font_set(destination_font);
}

float ToolbarHitTest() {
  float result = 0;
  // Outside a dialog, buttons 1 to 14 are live; inside one, only 15 and 16 are.
  const int first = DialogMode == 0 ? 1 : 15, last = DialogMode == 0 ? 14 : 16;
  const int mx = mouse_x(), my = mouse_y();
  const bool held = mouse_button(1) != 0;
  for (int i = first; i <= last; ++i) {
    const ToolButton& b = ToolButtons(i);
    const bool over = b.X < mx && mx < b.X + FaceWidth && b.Y < my && my < b.Y + FaceHeight;
    if (over && !held) ScreenPut(b.ImageHover, b.X, b.Y);
    if (over && held) {
      // A held press draws the face one pixel down and right, and the result keeps the last index
      // pressed.
      ScreenPut(b.ImageHover, b.X + 1, b.Y + 1);
      result = static_cast<float>(i);
    }
    if (!over && b.Active == 0) ScreenPut(b.ImageNormal, b.X, b.Y);
    // An active button shows its hover face whether or not the pointer is over it.
    if (b.Active == 1) ScreenPut(b.ImageHover, b.X, b.Y);
  }
  return result;
}
