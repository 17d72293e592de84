// The document dialog's frame: it opens over one live map-screen frame, keeps the screen it
// was opened over in page 1 and runs the part of its mode: the quit question, the name entry
// of "Save Map", the "Map is empty!" notice, "New Map" and "Save this MAP?".
#include "editor/shell/document_dialog.h"

#include "editor/canvas/map_screen.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "editor/shell/dialog_box.h"
#include "editor/shell/toolbar.h"
#include "editor/widgets/editor_images.h"
#include "editor/widgets/widgets.h"
#include "platform/platform.h"

namespace {

constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kRed = 0xFFFF0000;
constexpr Color kQuitFill = 0xFF9B7F7F;

Handle WarningIcon(const char* name) { return LoadIconFrame(name, 4, true); }

// The notice has one button, Ok; the dialog stays open until it is clicked.
void MapEmptyNotice() {
  Handle icon = WarningIcon("ico/warn.ico");
  DialogBoxDraw(kRed);
  print_mode_set(1);
  color_set(kWhite, kRed);
  text_print_at(500, 360, "Map is empty!");
  PutImage(icon, 420, 370);
  PutImage(ToolButtons(BtnOk).ImageNormal, 500, 380);
  const QuestionButton ok{500, 380, 500, 390, 550, 420, BtnOk, true};
  QuestionLoop(ok, ok, 1);
  FreeImage(icon);
}

// The red box of "New Map" and "Save this MAP?" with its question, icon and resting buttons;
// answers the icon, which the caller frees when the box closes.
Handle RedQuestionBox(const std::string& question, double x) {
  Handle icon = WarningIcon("ico/ot.ico");
  DialogBoxDraw(kRed);
  print_mode_set(1);
  color_set(kWhite, kRed);
  text_print_at(x, 360, question);
  PutImage(icon, 420, 380);
  PutImage(ToolButtons(BtnYes).ImageNormal, 460, 385);
  PutImage(ToolButtons(BtnNo).ImageNormal, 545, 385);
  return icon;
}

// The two buttons of a red box; Yes is tested first where their rectangles overlap.
QuestionButton RedYes(bool finishes) { return {460, 385, 460, 385, 550, 420, BtnYes, finishes}; }
QuestionButton RedNo(bool finishes) { return {545, 385, 545, 385, 645, 420, BtnNo, finishes}; }

// Leaving the editor: the button faces and icons go first, then the program ends.
[[noreturn]] void Quit() {
  for (int i = 1; i <= 16; ++i) {
    FreeImage(ToolButtons(i).ImageHover);
    FreeImage(ToolButtons(i).ImageNormal);
    if (i <= Icons.hi) FreeImage(Icons(i));
  }
  program_halt();
}

// One pass of "Save work and exit?"; true when the dialog is finished without quitting.
bool QuitQuestionPass(std::string& text) {
  DialogBoxDraw(kQuitFill);
  print_mode_set(2);
  text_print_at(400 + (112 - 0.5 * text_width(text)), 360, text);
  const float answer = ToolbarHitTest();
  const Handle icon = Icons(5);
  if (icon < -1) image_clear_color(0, icon);
  PutImage(icon, 570, 380);
  if (answer == BtnNo) Quit();
  if (answer != BtnYes) return false;
  WaitMouseRelease();
  text = "Save MAP as:";
  if (NameEntry(text)) Quit();
  return true;
}

void NewMapDialog() {
  DialogMode = 0;
  if (TextureListIsEmpty() == 0) {
    Handle icon = RedQuestionBox("Clear texture list?", 425);
    const int answer = QuestionLoop(RedYes(false), RedNo(false), 2);
    FreeImage(icon);
    if (answer == 1) {
      ClearTextureList();
      ResetMapGrids();
      return;
    }
  }
  delay(0.5);
  if (MapIsEmpty() != 0) return;
  Handle icon = RedQuestionBox("Delete all MAP data?", 430);
  if (QuestionLoop(RedYes(true), RedNo(true), 2) == 1) ResetMapGrids();
  FreeImage(icon);
}

void SaveFirstDialog(std::string& text) {
  Handle icon = RedQuestionBox(text, 430);
  const int answer = QuestionLoop(RedYes(false), RedNo(true), 2);
  FreeImage(icon);
  if (answer == 1) {
    text = "Save MAP as:";
    NameEntry(text);
  }
  DialogMode = 0;
}

// Runs the mode's part once; true when the dialog is finished. A mode no caller passes
// finishes at once rather than showing the backdrop for ever.
bool DialogModePart(std::string& text, float mode) {
  if (mode == DocQuit) return QuitQuestionPass(text);
  if (mode == DocSaveAs) {
    NameEntry(text);
    DialogMode = 0;
  } else if (mode == DocMapEmpty) {
    MapEmptyNotice();
  } else if (mode == DocNewMap) {
    NewMapDialog();
  } else if (mode == DocSaveFirst) {
    SaveFirstDialog(text);
  }
  return true;
}

}  // namespace

void DialogBoxDraw(Color fill) {
  box_fill(398, 343, 624, 424, fill);
  box_draw(398, 343, 624, 424, kWhite);
  box_draw(400, 345, 622, 422, kWhite);
}

int QuestionLoop(const QuestionButton& first, const QuestionButton& second, int buttons) {
  page_copy(display_get(), 5);
  int chosen = 0;
  while (chosen == 0) {
    page_copy(5, display_get());
    TakeMouseEvents();
    bool leave_now = false;
    for (int k = 1; k <= buttons && !leave_now; ++k) {
      const QuestionButton& b = k == 1 ? first : second;
      if (InRect(mouse_x(), mouse_y(), b.X1, b.Y1, b.X2, b.Y2) == 0) continue;
      PutImage(ToolButtons(b.Entry).ImageHover, b.FaceX, b.FaceY);
      if (mouse_button(1) == 0 || chosen != 0) continue;
      chosen = k;
      leave_now = !b.FinishesPass;
    }
    // A question answers no key: one typed into it is dropped now, not left waiting to keep
    // the loop from resting.
    key_clear();
    if (leave_now) continue;
    frame_display();
    if (chosen == 0) frame_rest(0);
  }
  // The click that answered belongs to this box alone.
  WaitMouseRelease();
  return chosen;
}

void DocumentDialog(std::string& text, float mode) {
  PLACE();
  ++ModalLoopsOpen;
  DialogMode = 1;
  page_copy(display_get(), 1);
  for (;;) {
    MapScreen();
    page_copy(1, display_get());
    TakeMouseEvents();
    if (DialogModePart(text, mode)) break;
    key_clear();  // the quit question answers no key either
    frame_display();
    frame_rest(60);
  }
  --ModalLoopsOpen;
  WaitMouseRelease();
  // Keys typed while it was open were its own: an Esc must not close the next area menu.
  key_clear();
}
