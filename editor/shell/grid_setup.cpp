// "Grid Setup": grid colour and visibility, map size, comment settings and the two mode
// choosers. Everything but the choosers is edited on working copies that only "Done" applies.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/model/grid_resize.h"
#include "editor/model/model.h"
#include "editor/model/settings.h"
#include "editor/shell/settings_dialogs.h"
#include "editor/widgets/dialog_images.h"
#include "editor/widgets/dialog_rect.h"
#include "editor/widgets/editor_images.h"
#include "editor/widgets/loop_rest.h"
#include "editor/widgets/widgets.h"
#include "platform/platform.h"

namespace {

// Page 2 holds the last finished dialog frame (the choosers' backdrop), page 1 the static box.
constexpr Handle LastFramePage = 2, BackdropPage = 1;
constexpr Color BoxFill = 0xFF464646, BoxFrame = 0xFF9B9B9B, White = 0xFFFFFFFF;
constexpr Color ArrowHover = 0xFFAAAAAA, CheckHover = 0x46FFFFFF, ButtonHover = 0x3CAAAAAA;
constexpr Color Dimmed = 0xD2464646, Separator = 0xFF7F7FC8;
// Map sizes are kept between 10 and 999 cells, or the size at open when that is larger; the
// comment delay is counted in tenths of a second, so 50 stands for 5.0 seconds.
constexpr float SizeMin = 10, SizeMax = 999, DelayMax = 50;

const DialogRect ShowCommentsBox = {700, 330, 715, 345};
const DialogRect ShowGridBox = {380, 330, 395, 345};
const DialogRect DelayUp = {745, 365, 754, 373};
const DialogRect DelayDown = {745, 381, 754, 388};
const DialogRect DoneFrame = {300, 500, 385, 530};
const DialogRect BackFrame = {640, 500, 725, 530};
// Yes and No of the shrink warning, read only by WarningBox's own loop.
const DialogRect WarningYes = {430, 378, 500, 398};
const DialogRect WarningNo = {550, 378, 620, 398};

// The width and the height row: their spinner arrows, the field cleared before the value is
// written again, and the label the value follows.
struct SizeRow {
  DialogRect up, down, field;
  const char* label;
  int textX, textY;
};
// The label and the value are printed as one text at (textX, textY), so a new value is written by
// clearing the field and printing the whole row again.
const SizeRow WidthRow = {{426, 366, 435, 373}, {426, 382, 435, 389}, {383, 371, 419, 384},
                          "Grid (MAP) width:   ", 220, 375};
const SizeRow HeightRow = {{426, 407, 435, 414}, {426, 423, 435, 430}, {382, 411, 416, 423},
                           "Grid (MAP) height:   ", 210, 415};

// Red, green and blue: the minus and plus buttons, the slider line and its mark.
struct ColourRow {
  DialogRect minus, plus;
  int sliderY;
  Color slider;
};
// Indexed 0 to 2 in the same order as GridDialog::colour; sliderY is the y of both the slider line
// and its square mark.
const ColourRow ColourRows[3] = {
    {{400, 240, 415, 255}, {660, 240, 675, 255}, 247, 0xFFFF0000},
    {{400, 265, 415, 280}, {660, 265, 675, 280}, 273, 0xFF00FF00},
    {{400, 290, 415, 305}, {660, 290, 675, 305}, 297, 0xFF0000FF},
};

// The dialog's working copies, kept as floats: only Apply writes them back into the map and the
// settings.
struct GridDialog {
  float colour[3] = {};  // red, green, blue, 0..255
  float width = 0, height = 0;
  float showGrid = 0, showComments = 0;
  float delay = 0;  // tenths of a second
  // The map's real size when the dialog opened: what a smaller size is measured against.
  float widthAtOpen = 0, heightAtOpen = 0;
  // Set to 1 by Done when a smaller size would cut off filled cells; once set, WarningBox must
  // answer Yes before Apply runs.
  float warning = 0;
  // Loaded by DrawStaticBox during Open and released by FreeImages after the frame loop ends.
  Handle plus = 0, minus = 0, check = 0, spinner = 0, done = 0, back = 0;
};

enum FrameResult { FRAME_AGAIN, FRAME_CLOSE };

// What a frame draws and does from, besides the mouse and the page's state: the working
// copies and the two settings the choosers edit in place.
struct GridPicture {
  // Compared before and after a frame to learn whether anything changed; each float is held as its
  // ValueBits, so the defaulted == compares integers.
  PassInputs inputs;
  uint32_t values[8] = {};
  int16_t layersMode = 0;
  uint32_t mouseMode = 0;
  bool operator==(const GridPicture&) const = default;
};

GridPicture GridPictureNow(const GridDialog& d) {
  GridPicture p;
  p.inputs = PassInputsNow();
  // The warning flag and the image handles are left out: they never change how a frame draws.
  const float values[8] = {d.colour[0], d.colour[1], d.colour[2], d.width,
                           d.height,    d.showGrid,  d.showComments, d.delay};
  for (int i = 0; i < 8; ++i) p.values[i] = ValueBits(values[i]);
  p.layersMode = LayersMode;
  p.mouseMode = ValueBits(MouseMode);
  return p;
}

// Any nonzero flag becomes 0, and 0 becomes 1.
float Toggled(float flag) { return flag == 0 ? 1.0f : 0.0f; }

Color PreviewColour(const GridDialog& d) {
  Color c = 0xFF000000;
  for (int k = 0; k < 3; ++k) {
    const double v = std::clamp(round_half_even(d.colour[k]), 0.0, 255.0);
    c += static_cast<Color>(v) << (16 - 8 * k);
  }
  return c;
}

// A map loaded larger than the dialog can make keeps its size unless it is made smaller.
float SizeLimit(float atOpen) { return std::max(SizeMax, atOpen); }

void LoadImages(GridDialog& d) {
  d.plus = LoadIconFrame("ico\\plus.ico", 4, false);
  d.minus = LoadIconFrame("ico\\minus.ico", 4, false);
  d.check = LoadIconFrame("ico\\ok.ico", 6, true);
  d.spinner = LoadSpinnerImage();
  d.done = LoadIconFrame("ico/oke.ico", 1, true);
  d.back = LoadIconFrame("ico/ko.ico", 1, true);
}

void FreeImages(GridDialog& d) {
  for (Handle* image : {&d.plus, &d.minus, &d.check, &d.spinner, &d.done, &d.back})
    ReleaseImage(*image);
}

// Drawn once and copied into BackdropPage; every frame starts from that copy and draws only the
// parts that can change. The check mark reads the global ShowComments, because d.showComments is
// set only after this returns.
void DrawStaticBox(GridDialog& d) {
  box_fill(198, 200, 822, 568, BoxFill);
  box_draw(198, 200, 822, 568, BoxFrame);
  box_draw(200, 202, 820, 566, BoxFrame);
  font_set(8);
  print_mode_set(2);
  text_print_at(480, 205, "Grid Setup");
  LoadImages(d);
  text_print_at(220, 245, "Grid Color Setup:   R");
  text_print_at(220, 270, "                    G");
  text_print_at(220, 295, "                    B");
  for (const ColourRow& row : ColourRows) {
    PutImage(d.minus, row.minus.x1, row.minus.y1);
    PutImage(d.plus, row.plus.x1, row.plus.y1);
  }
  box_fill(700, 245, 750, 295, PreviewColour(d));
  text_print_at(220, 335, "       Show Grid:");
  OutlineRect(ShowGridBox, White);
  text_print_at(WidthRow.textX, WidthRow.textY, WidthRow.label + number_text_f32(d.width));
  box_draw(380, 370, 420, 385, White);
  text_print_at(HeightRow.textX, HeightRow.textY, HeightRow.label + number_text_f32(d.height));
  box_draw(380, 410, 420, 425, White);
  text_print_at(565, 335, "Show comments:");
  if (ShowComments != 0) PutImage(d.check, 700, 328);
  OutlineRect(ShowCommentsBox, White);
  line_draw(465, 400, 780, 400, Separator);
  text_print_at(257, 455, "Layers mode:");
  text_print_at(484, 415, "Mouse mode:");
  text_print_at(510, 375, "Time before comments:");
  box_draw(700, 370, 740, 385, White);
  PutImage(d.spinner, 740, 360);
  if (ShowComments == 0) box_fill(500, 360, 770, 395, Dimmed);
  PutImage(d.spinner, 422, 360);
  PutImage(d.spinner, 422, 400);
}

// The steps run in a fixed order: LastFramePage first takes the screen as it stands before the box
// is drawn, then the box is drawn and saved as the backdrop. The colour must be split out before
// DrawStaticBox, which paints the preview square from it.
void Open(GridDialog& d) {
  page_copy(display_get(), LastFramePage);
  d.colour[0] = static_cast<float>((GridColor >> 16) & 0xFF);
  d.colour[1] = static_cast<float>((GridColor >> 8) & 0xFF);
  d.colour[2] = static_cast<float>(GridColor & 0xFF);
  d.width = static_cast<float>(array_ubound(WallGrid, 1));
  d.height = static_cast<float>(array_ubound(WallGrid, 2));
  DrawStaticBox(d);
  page_copy(display_get(), BackdropPage);
  d.showComments = ShowComments;
  // CommentDelay is held in seconds; the dialog counts tenths, so 1.5 becomes 15.
  d.delay = CommentDelay * 10;
  d.showGrid = ShowGrid;
  // The grids' own bounds, not MapWidth and MapHeight: after a map of another size was
  // loaded only the grids tell which cells a smaller size cuts off.
  d.widthAtOpen = d.width;
  d.heightAtOpen = d.height;
}

void ShowCommentsStep(GridDialog& d) {
  if (!PointerIn(ShowCommentsBox)) return;
  FillRect(ShowCommentsBox, CheckHover);
  if (!LeftDown()) return;
  d.showComments = Toggled(d.showComments);
  // With the button held, the 0.2 s pause makes the flag flip once per pause rather than once per
  // frame.
  delay(0.2);
}

void DelayArrow(GridDialog& d, const DialogRect& arrow, float step) {
  if (!PointerIn(arrow)) return;
  OutlineRect(arrow, ArrowHover);
  if (!LeftDown()) return;
  d.delay += step;
  delay(0.2);
}

// The delay arrows respond only while comments are shown; the value is clamped after both arrows
// have acted, so it stays within 0 to 50 tenths.
void DelayStep(GridDialog& d) {
  if (d.showComments != 0) {
    DelayArrow(d, DelayUp, 1);
    DelayArrow(d, DelayDown, -1);
    d.delay = std::clamp(d.delay, 0.0f, DelayMax);
    // The choosers fill their open list with the screen's background colour.
    color_set_background(BoxFill);
    OutlineRect(ShowCommentsBox, White);
    box_fill(702, 372, 738, 384, BoxFill);
    // Shown in seconds: 15 tenths is printed as 1.5.
    text_print_at(710, 375, FormatNumber(d.delay / 10, 3));
    PutImage(d.check, 700, 328);
  } else {
    box_fill(700, 325, 715, 345, BoxFill);
    FillRect(ShowCommentsBox, CheckHover);
    OutlineRect(ShowCommentsBox, White);
    box_fill(500, 360, 770, 395, Dimmed);
  }
}

void ShowGridStep(GridDialog& d) {
  if (PointerIn(ShowGridBox)) {
    FillRect(ShowGridBox, CheckHover);
    if (LeftDown()) {
      d.showGrid = Toggled(d.showGrid);
      delay(0.2);
    }
  }
  // Drawn after the toggle, so a click shows its new state in the same frame.
  if (d.showGrid != 0) PutImage(d.check, 380, 328);
}

void SizeArrow(float& value, const DialogRect& arrow, float step) {
  if (!PointerIn(arrow)) return;
  OutlineRect(arrow, ArrowHover);
  if (!LeftDown()) return;
  value += step;
  // The short pause lets a held arrow step almost every frame.
  delay(0.02);
}

void SizeStep(float& value, float atOpen, const SizeRow& row) {
  SizeArrow(value, row.up, 1);
  SizeArrow(value, row.down, -1);
  // The clamp comes after both arrows. With a map opened at 1200 columns, 1201 falls back to 1200
  // and 9 rises to 10.
  value = std::clamp(value, SizeMin, SizeLimit(atOpen));
  FillRect(row.field, BoxFill);
  text_print_at(row.textX, row.textY, row.label + number_text_f32(value));
}

void ColourButton(float& value, const DialogRect& button, float step) {
  if (PointerIn(button)) {
    FillRect(button, ButtonHover);
    if (LeftDown()) {
      value += step;
      delay(0.02);
    }
  }
  // The clamp runs even when the pointer is elsewhere, so each channel stays within 0 to 255.
  value = std::clamp(value, 0.0f, 255.0f);
}

void ColourStep(GridDialog& d) {
  for (int k = 0; k < 3; ++k) ColourButton(d.colour[k], ColourRows[k].minus, -1);
  for (int k = 0; k < 3; ++k) ColourButton(d.colour[k], ColourRows[k].plus, 1);
  for (int k = 2; k >= 0; --k)
    line_draw(430, ColourRows[k].sliderY, 645, ColourRows[k].sliderY, ColourRows[k].slider);
  for (int k = 0; k < 3; ++k) {
    // The mark's x runs from 430 at 0 to 645 at 255, the two ends of the slider line; 127.5 lands
    // at 537.5.
    const float p = d.colour[k] / 255 * 215 + 430;
    const int y = ColourRows[k].sliderY;
    box_fill(p - 3, y - 3, p + 3, y + 3, ColourRows[k].slider);
  }
  box_fill(700, 245, 750, 295, PreviewColour(d));
}

void DrawWarningBox(Handle icon, const GridDialog& d) {
  box_fill(348, 300, 648, 410, 0xFFFF0000);
  box_draw(348, 300, 648, 410, White);
  box_draw(350, 302, 646, 408, White);
  PutImage(icon, 370, 320);
  text_print_at(430, 310, "Warning:");
  text_print_at(430, 330, "Some objects, walls, ceil-");
  text_print_at(430, 340, "ings or floors are in area");
  text_print_at(430, 350, "now set as out of map.    ");
  text_print_at(430, 360, "This delete it. Continue? ");
  FillRect(WarningYes, BoxFill);
  FillRect(WarningNo, BoxFill);
  OutlineRect(WarningYes, White);
  OutlineRect(WarningNo, White);
  PutImage(d.done, 430, 373);
  PutImage(d.back, 550, 373);
  text_print_at(430, 386, "     Yes            No");
}

bool AnswerArea(const DialogRect& area) {
  if (!PointerIn(area)) return false;
  FillRect(area, CheckHover);
  return LeftDown();
}

// True for Yes (click or Enter), false for No (click or Esc).
bool WarningBox(const GridDialog& d) {
  page_copy(LastFramePage, display_get());
  Handle icon = LoadIconFrame("ico/warn.ico", 6, true);
  DrawWarningBox(icon, d);
  page_copy(display_get(), LastFramePage);
  bool yes = false;
  for (;;) {
    const PassInputs before = PassInputsNow();
    page_copy(LastFramePage, display_get());
    const std::string key = key_read();
    if (key == "\x1b") {
      TakeKeyEventsThrough(27);
      break;
    }
    if (key == "\r") {
      yes = true;
      break;
    }
    TakeMouseEvents();
    if (AnswerArea(WarningYes)) {
      yes = true;
      break;
    }
    if (AnswerArea(WarningNo)) break;
    frame_display();
    // The loop rests when no input changed during the pass.
    PassEnd(PassInputsNow() == before, 0);
  }
  ReleaseImage(icon);
  return yes;
}

// Six grids are resized to the truncated integer size, and the height grids are resized
// separately. GridColor is stored as the rounded PreviewColour, and the delay is turned back into
// seconds before the settings are saved.
void Apply(const GridDialog& d) {
  const int32_t w = to_i32(d.width), h = to_i32(d.height);
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                            &SoundGrid})
    ResizeGrid(*g, w, h);
  ResizeHeightGrids();
  MapWidth = d.width;
  MapHeight = d.height;
  ShowComments = d.showComments;
  ShowGrid = d.showGrid;
  CommentDelay = d.delay / 10;
  GridColor = PreviewColour(d);
  SaveSettings();
}

// Only a size smaller than at open is checked, against the wall, ceiling and floor grids. The tone
// sounds on any shrink, even when nothing is cut off. After No, Frame still closes the dialog,
// with nothing applied.
void Done(GridDialog& d) {
  if (d.widthAtOpen > d.width || d.heightAtOpen > d.height) {
    sound_tone(450, 0.1);
    for (const Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid})
      if (round_half_even(HasCellsBeyond(*g, d.width, d.height)) != 0) d.warning = 1;
  }
  if (d.warning != 0 && !WarningBox(d)) return;
  Apply(d);
}

// "Done" or "Back" with its hover light; true when the left button is down on it.
bool DialogButton(const DialogRect& frame, Handle icon, const char* caption) {
  bool pressed = false;
  if (PointerIn(frame)) {
    FillRect(frame, ButtonHover);
    pressed = LeftDown();
  }
  if (pressed) return true;
  OutlineRect(frame, White);
  PutImage(icon, frame.x1, frame.y1);
  text_print_at(frame.x1 + 33, 513, caption);
  return false;
}

// LastFramePage is updated only when the frame goes on, so a closing frame leaves the previous
// finished frame there for WarningBox to draw over.
FrameResult Frame(GridDialog& d) {
  const GridPicture before = GridPictureNow(d);
  page_copy(BackdropPage, display_get());
  TakeMouseEvents();
  ChooseLayersMode(385, 455);
  ChooseMouseMode(584, 415);
  ShowCommentsStep(d);
  DelayStep(d);
  ShowGridStep(d);
  SizeStep(d.width, d.widthAtOpen, WidthRow);
  SizeStep(d.height, d.heightAtOpen, HeightRow);
  ColourStep(d);
  if (key_read() == "\x1b") {
    TakeKeyEventsThrough(27);
    return FRAME_CLOSE;
  }
  if (DialogButton(DoneFrame, d.done, "Done")) {
    Done(d);
    return FRAME_CLOSE;
  }
  if (DialogButton(BackFrame, d.back, "Back")) return FRAME_CLOSE;
  page_copy(display_get(), LastFramePage);
  frame_display();
  PassEnd(GridPictureNow(d) == before, 0);
  return FRAME_AGAIN;
}

}  // namespace

void GridSetupDialog() {
  PLACE();
  GridDialog d;
  Open(d);
  while (Frame(d) == FRAME_AGAIN) {
  }
  FreeImages(d);
}

// A text that begins with a blank then a point gets a leading 0. A whole number gains a point and
// zeros up to width, so 1 becomes 1.0 at width 3. A shorter decimal is padded with zeros, and a
// longer one is cut without rounding, so 2.75 becomes 2.7 at width 3.
std::string FormatNumber(float v, int16_t width) {
  const std::string t = number_text_f32(v);
  const std::string s = string_mid(t, 1, 2) == " ." ? "0" + string_trim(t) : string_trim(t);
  const int length = static_cast<int>(s.size());
  if (s.find('.') == std::string::npos && length < width)
    return s + "." + string_repeat(width - length - 1, '0');
  if (length < width) return s + string_repeat(width - length, '0');
  return string_left(s, std::max<int>(width, 0));
}

// Returns 1 when any nonzero cell lies in a column past floor(mx) or in a row with an index above
// my, and 0 otherwise.
float HasCellsBeyond(const Grid2<int32_t>& grid, float mx, float my) {
  // The first column above mx; every column of a row below my.
  const double above = std::floor(static_cast<double>(mx)) + 1;
  const int firstBeyond =
      !(above > grid.lo1) ? grid.lo1 : above > grid.hi1 ? grid.hi1 + 1 : static_cast<int>(above);
  const size_t columns = static_cast<size_t>(std::max(grid.columns(), 0));
  for (int y = grid.lo2; y <= grid.hi2; ++y) {
    // The grid's data is stored row by row, with columns() cells in each row, so cell x of row y
    // sits at x - lo1 within it.
    const int32_t* row = grid.data.data() + static_cast<size_t>(y - grid.lo2) * columns;
    const int first = y > my ? grid.lo1 : firstBeyond;
    for (int x = first; x <= grid.hi1; ++x)
      if (row[x - grid.lo1] != 0) return 1;
  }
  return 0;
}
