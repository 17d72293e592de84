// "Height Setup": the heights and texture span that newly painted cells take, the paste mode,
// and a turned copy of the current texture that joins the texture list when the dialog closes.
#include <string>

#include "editor/canvas/texture_tools.h"
#include "editor/model/map_document.h"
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

constexpr Handle BackdropPage = 9;
constexpr Color BoxFill = 0xFF464646, BoxFrame = 0xFF9B9B9B, White = 0xFFFFFFFF;
constexpr Color ButtonHover = 0x3CAAAAAA, LinkHover = 0x647F7F7F;

const DialogRect ViewFrame = {225, 465, 395, 480};
const DialogRect ResetFrame = {465, 465, 635, 480};
const DialogRect InsertFrame = {595, 220, 750, 235};
const DialogRect DoneFrame = {300, 500, 385, 530};
const DialogRect BackFrame = {640, 500, 725, 530};

// One spinner row: its spinner sits at (450, 220 + 30 * row), its text at (230, 233 + 30 * row).
struct HeightRow {
  const char* label;
  float* value;
  float byDefault;
  bool leadingBlank;  // the heights are shown without the blank before a positive number
};
constexpr int HeightRows = 7;
const HeightRow Rows[HeightRows] = {
    {"Textures per 1 Object: ", &WallTextureSpan, 1, true},
    {"Set WALL height from: ", &WallHeightFrom, -2, false},
    {"Set WALL height to: ", &WallHeightTo, 2, false},
    {"Set FLOOR height from: ", &FloorHeightFrom, -2, false},
    {"Set FLOOR height to: ", &FloorHeightTo, -2, false},
    {"Set CEILING height from: ", &CeilingHeightFrom, 2, false},
    {"Set CEILING height to: ", &CeilingHeightTo, 2, false},
};
constexpr int AngleRow = 7;

int SpinnerY(int row) { return 220 + 30 * row; }
int TextY(int row) { return 233 + 30 * row; }

struct HeightDialog {
  float RotationAngle = 0;
  float AppliedAngle = 0;
  Handle RotatedTexture = 0;
  Handle SpinnerImage = 0;
  Handle DoneIcon = 0;
  Handle BackIcon = 0;
  bool Done = false;
  // What "Back" puts back: the settings as the dialog found them.
  float opened[HeightRows] = {};
  float openedCopyInsertMode = 0;
};

enum PassResult { PASS_AGAIN, PASS_CLOSE, PASS_BACK };

// What a pass draws and does from, besides the mouse and the page's state.
struct HeightPicture {
  PassInputs inputs;
  uint32_t values[HeightRows] = {};
  uint32_t RotationAngle = 0;
  bool operator==(const HeightPicture&) const = default;
};

HeightPicture HeightPictureNow(const HeightDialog& d) {
  HeightPicture p;
  p.inputs = PassInputsNow();
  for (int i = 0; i < HeightRows; ++i) p.values[i] = ValueBits(*Rows[i].value);
  p.RotationAngle = ValueBits(d.RotationAngle);
  return p;
}


void SetDefaults(HeightDialog& d) {
  for (const HeightRow& row : Rows) *row.value = row.byDefault;
  d.RotationAngle = 0;
}

void Open(HeightDialog& d) {
  box_fill(198, 200, 822, 568, BoxFill);
  box_draw(198, 200, 822, 568, BoxFrame);
  box_draw(200, 202, 820, 566, BoxFrame);
  font_set(8);
  print_mode_set(2);
  text_print_at(450, 205, "Height Setup");
  line_draw(200, 215, 820, 215, BoxFrame);
  d.SpinnerImage = LoadSpinnerImage();
  page_copy(display_get(), BackdropPage);
  d.AppliedAngle = d.RotationAngle;
  d.DoneIcon = LoadIconFrame("ico/oke.ico", 1, true);
  d.BackIcon = LoadIconFrame("ico/ko.ico", 1, true);
  for (int i = 0; i < HeightRows; ++i) d.opened[i] = *Rows[i].value;
  d.openedCopyInsertMode = CopyInsertMode;
}

void DrawRows(HeightDialog& d) {
  for (int i = 0; i < HeightRows; ++i) {
    PutImage(d.SpinnerImage, 450, SpinnerY(i));
    std::string value = number_text_f32(*Rows[i].value);
    if (!Rows[i].leadingBlank) value = string_ltrim(value);
    text_print_at(230, TextY(i), Rows[i].label + value);
  }
  // The angle is shown once above 360 before it starts again from 0.
  text_print_at(230, TextY(AngleRow), "Rotate texture angle: " + number_text_f32(d.RotationAngle));
  if (d.RotationAngle > 360) d.RotationAngle = 0;
  PutImage(d.SpinnerImage, 450, SpinnerY(AngleRow));
  text_print_at(230, 470, "View rotated texture");
  OutlineRect(ViewFrame, White);
  text_print_at(470, 470, "Reset all to default");
  OutlineRect(ResetFrame, White);
}

void DoneButton(HeightDialog& d) {
  if (PointerIn(DoneFrame)) {
    FillRect(DoneFrame, ButtonHover);
    if (LeftDown()) {
      SaveSettings();
      d.Done = true;
    }
  }
  OutlineRect(DoneFrame, White);
  PutImage(d.DoneIcon, 300, 500);
  text_print_at(333, 513, "Done");
}

bool BackButton(const HeightDialog& d) {
  if (PointerIn(BackFrame)) {
    FillRect(BackFrame, ButtonHover);
    if (LeftDown()) return true;
  }
  OutlineRect(BackFrame, White);
  PutImage(d.BackIcon, 640, 500);
  text_print_at(673, 513, "Back");
  return false;
}

void InsertCopySetup() {
  Array1<std::string> items;
  array_redim(items, 1, 2);
  items(1) = "Rewrite ALL (walls, floors, objects, ceilings) in destination area";
  items(2) = "Rewrite JUST ACTIVE object (if is active button WALL, rewrite WALLs...)";
  text_print_at(600, 225, " Insert/Copy setup");
  OutlineRect(InsertFrame, White);
  if (!PointerIn(InsertFrame)) return;
  FillRect(InsertFrame, LinkHover);
  if (!LeftDown()) return;
  // The list opens over the dialog as it looks now, and only a choice leaves it.
  page_copy(display_get(), FramePage);
  WaitMouseRelease();
  float choice = 0;
  do {
    choice = PopupMenu(items, static_cast<int16_t>(mouse_x()), static_cast<int16_t>(mouse_y()));
  } while (choice <= 0);
  CopyInsertMode = choice - 1;
  font_set(8);
  color_set(White, BoxFill);
}

void Spinners(HeightDialog& d) {
  for (int i = 0; i < HeightRows; ++i) *Rows[i].value += SpinnerClick(450, SpinnerY(i));
  d.RotationAngle += SpinnerClick(450, SpinnerY(AngleRow));
}

void KeepRotationCurrent(HeightDialog& d) {
  if (!(CurrentTexture < -1) || d.RotationAngle == d.AppliedAngle) return;
  ReleaseImage(d.RotatedTexture);
  d.RotatedTexture = RotateCurrentTexture(d.RotationAngle);
  d.AppliedAngle = d.RotationAngle;
}

void ViewRotated(const HeightDialog& d) {
  if (!PointerIn(ViewFrame)) return;
  FillRect(ViewFrame, LinkHover);
  if (!LeftDown() || !(d.RotatedTexture < -1)) return;
  const Handle screen = display_get();
  image_put_scaled(d.RotatedTexture, 0, 0, image_width(screen), image_height(screen));
  frame_display();
  key_wait(2);
  // The preview is a wait of its own: the key that ends it and the clicks made while it
  // shows belong to it, so the dialog acts on none of them (an Esc would close it).
  key_clear();
  while (TakeMouseEvents()) {
  }
  WaitMouseRelease();
}

void ResetAll(HeightDialog& d) {
  if (!PointerIn(ResetFrame)) return;
  FillRect(ResetFrame, LinkHover);
  if (LeftDown()) SetDefaults(d);
}

PassResult Pass(HeightDialog& d) {
  const HeightPicture before = HeightPictureNow(d);
  page_copy(BackdropPage, display_get());
  TakeMouseEvents();
  DrawRows(d);
  DoneButton(d);
  if (BackButton(d)) return PASS_BACK;
  InsertCopySetup();
  Spinners(d);
  KeepRotationCurrent(d);
  ViewRotated(d);
  ResetAll(d);
  frame_display();
  const std::string key = key_read();
  if (key == "\x1b") TakeKeyEventsThrough(27);
  if (key == "\x1b" || d.Done) return PASS_CLOSE;
  PassEnd(HeightPictureNow(d) == before, 0);
  return PASS_AGAIN;
}

// The turned copy joins the texture list only once its file is written: a list entry
// without a file would be saved into maps as a texture nobody can load again.
void KeepRotatedCopy(HeightDialog& d) {
  if (!(d.RotatedTexture < -1)) return;
  const size_t errorsBefore = error_log().size();
  const std::string path = NextRotatedTextureFile();
  const int written = image_save(path, d.RotatedTexture, 0, 0, image_width(d.RotatedTexture),
                                 image_height(d.RotatedTexture));
  if (written != -1) {
    if (error_log().size() == errorsBefore) error_raise(ERR_PATH_ACCESS);
    return;
  }
  AppendTexture(d.RotatedTexture, path);
  d.RotatedTexture = 0;  // the list owns it now
}

void Close(HeightDialog& d, PassResult how) {
  if (how == PASS_BACK) {
    for (int i = 0; i < HeightRows; ++i) *Rows[i].value = d.opened[i];
    CopyInsertMode = d.openedCopyInsertMode;
  } else {
    KeepRotatedCopy(d);
  }
  ReleaseImage(d.RotatedTexture);
  ReleaseImage(d.SpinnerImage);
  ReleaseImage(d.DoneIcon);
  ReleaseImage(d.BackIcon);
}

}  // namespace

void HeightSetupDialog() {
  PLACE();
  HeightDialog d;
  Open(d);
  PassResult result = PASS_AGAIN;
  while (result == PASS_AGAIN) result = Pass(d);
  Close(d, result);
}
