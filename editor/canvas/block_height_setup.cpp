// "BLOCK Height Setup": the six heights written into every cell of an area on "Done".
#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"
#include "editor/widgets/editor_images.h"
#include "editor/widgets/loop_rest.h"
#include "editor/widgets/widgets.h"

namespace {

constexpr int kBackdropPage = 9;

struct HeightRow {
  const char* label;
  int text_y, spinner_y;
};
// Wall from and to, floor from and to, ceiling from and to.
const HeightRow kRows[6] = {{"Set WALL height from: ", 263, 250},
                            {"Set WALL height to: ", 293, 280},
                            {"Set FLOOR height from: ", 323, 310},
                            {"Set FLOOR height to: ", 353, 340},
                            {"Set CEILING height from: ", 383, 370},
                            {"Set CEILING height to: ", 413, 400}};

struct BlockDialog {
  Handle spinner = 0, ok = 0, back = 0;
  float value[6] = {};
};

void DrawBackdrop(BlockDialog& d) {
  page_copy(FramePage, display_get());
  color_set_foreground(0xFFFFFFFF);
  box_fill(198, 200, 522, 568, 0xFF464646);
  box_draw(198, 200, 522, 568, 0xFF9B9B9B);
  box_draw(200, 202, 520, 566, 0xFF9B9B9B);
  font_set(8);
  print_mode_set(2);
  text_print_at(290, 205, "BLOCK Height Setup");
  line_draw(200, 215, 520, 215, 0xFF9B9B9B);
  d.spinner = image_load("ico/dvojsipka.bmp", 32);
  if (IsImage(d.spinner)) image_clear_color(0xFFFFFFFF, d.spinner);
  page_copy(display_get(), kBackdropPage);
}

void LoadButtonIcons(BlockDialog& d) {
  d.ok = LoadIconFrame("ico/oke.ico", 1, true);
  d.back = LoadIconFrame("ico/ko.ico", 1, true);
}

void FreeImages(const BlockDialog& d) {
  for (Handle h : {d.spinner, d.ok, d.back}) FreeImage(h);
}

void DrawRows(const BlockDialog& d) {
  for (int i = 0; i < 6; ++i) {
    text_print_at(230, kRows[i].text_y, kRows[i].label + string_ltrim(number_text_f32(d.value[i])));
    PutImage(d.spinner, 450, kRows[i].spinner_y);
  }
  color_set_foreground(0xFFFF0000);
  text_print_at(230, 450, "WALL coordinates only are used");
  text_print_at(250, 460, "for collision detections!");
  color_set_foreground(0xFFFFFFFF);
}

// The button at (x, 500); true when it is pressed in this pass.
bool DialogButton(Handle icon, int x, const char* caption) {
  box_draw(x, 500, x + 85, 530, 0xFFFFFFFF);
  PutImage(icon, x, 500);
  text_print_at(x + 33, 513, caption);
  if (InRect(static_cast<float>(mouse_x()), static_cast<float>(mouse_y()), static_cast<float>(x),
             500, static_cast<float>(x + 85), 530) == 0)
    return false;
  box_fill(x, 500, x + 85, 530, 0x3CAAAAAA);
  return mouse_button(1) != 0;
}

// What a pass draws and does from, besides the mouse and the page's state.
struct BlockPicture {
  PassInputs inputs;
  uint32_t values[6] = {};
  bool operator==(const BlockPicture&) const = default;
};

BlockPicture BlockPictureNow(const BlockDialog& d) {
  BlockPicture p;
  p.inputs = PassInputsNow();
  for (int i = 0; i < 6; ++i) p.values[i] = ValueBits(d.value[i]);
  return p;
}

// The area is already cut to the grid.
void ApplyHeights(const BlockDialog& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) {
      HeightRecord& ceiling = CeilingHeightGrid(x, y);
      ceiling.HeightFrom = d.value[4];
      ceiling.HeightTo = d.value[5];
      HeightRecord& floor = FloorHeightGrid(x, y);
      floor.HeightFrom = d.value[2];
      floor.HeightTo = d.value[3];
      HeightRecord& wall = WallHeightGrid(x, y);
      wall.HeightFrom = d.value[0];
      wall.HeightTo = d.value[1];
    }
}

}  // namespace

void BlockHeightSetupDialog(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // An area wholly past the grid (on a map smaller than the canvas) has no cell to set.
  if (!ClipArea(x1, y1, x2, y2)) return;
  BlockDialog d;
  DrawBackdrop(d);
  const float settings[6] = {WallHeightFrom,  WallHeightTo,      FloorHeightFrom,
                             FloorHeightTo,   CeilingHeightFrom, CeilingHeightTo};
  for (int i = 0; i < 6; ++i) d.value[i] = settings[i];
  LoadButtonIcons(d);
  bool done = false;
  while (!done) {
    const BlockPicture before = BlockPictureNow(d);
    page_copy(kBackdropPage, display_get());
    TakeMouseEvents();
    // Keys typed here belong to the dialog, which takes none: kept, they would reach the map
    // screen once it closes, and hold the dialog from resting meanwhile.
    key_clear();
    DrawRows(d);
    for (int i = 0; i < 6; ++i) d.value[i] += SpinnerClick(450, static_cast<int16_t>(kRows[i].spinner_y));
    done = DialogButton(d.ok, 230, "Done");
    if (DialogButton(d.back, 400, "Back")) {
      FreeImages(d);
      // The closing click must not reach the map screen as a paint.
      WaitMouseRelease();
      return;
    }
    frame_display();
    if (!done) PassEnd(BlockPictureNow(d) == before, 0);
  }
  ApplyHeights(d, x1, y1, x2, y2);
  FreeImages(d);
  WaitMouseRelease();
}
