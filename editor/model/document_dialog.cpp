// The document dialog's frame: it opens over one live map-screen frame, keeps the screen it
// was opened over in page 1 and runs the part of its mode. The "Map is empty!" notice lives
// here; the other modes build on the same frame and box.
#include "editor/model/document_dialog.h"

#include "editor/model/dialog_box.h"
#include "editor/model/icon_loader.h"
#include "editor/model/model.h"
#include "editor/model/neighbours.h"
#include "platform/platform.h"

namespace {

constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kNoticeFill = 0xFFFF0000;

// The notice has one button, Ok; the dialog stays open until it is clicked.
void MapEmptyNotice() {
  std::string file = "ico/warn.ico";
  Handle icon = LOADICO(file, 4);
  image_clear_color(0, icon);
  DialogBoxDraw(kNoticeFill);
  print_mode_set(1);
  color_set(kWhite, kNoticeFill);
  text_print_at(500, 360, "Map is empty!");
  image_put(icon, 420, 370);
  image_put(ToolButtons(BtnOk).ImageNormal, 500, 380);

  page_copy(display_get(), 5);
  bool done = false;
  while (!done) {
    page_copy(5, display_get());
    DialogTakeMouseEvents();
    if (InRect(mouse_x(), mouse_y(), 500, 390, 550, 420) != 0) {
      image_put(ToolButtons(BtnOk).ImageHover, 500, 380);
      if (mouse_button(1) != 0) done = true;
    }
    frame_display();
  }
  image_free(icon);
}

// Runs the mode's part once; true when the dialog is finished.
bool DialogModePart([[maybe_unused]] std::string& text, float mode) {
  if (mode == DocMapEmpty) {
    MapEmptyNotice();
    return true;
  }
  return true;
}

}  // namespace

void DialogBoxDraw(Color fill) {
  box_fill(398, 343, 624, 424, fill);
  box_draw(398, 343, 624, 424, kWhite);
  box_draw(400, 345, 622, 422, kWhite);
}

void DialogTakeMouseEvents() {
  while (mouse_poll() != 0) {
  }
}

void DocumentDialog(std::string& text, float mode) {
  PLACE();
  DialogMode = 1;
  page_copy(display_get(), 1);
  for (;;) {
    MapScreen();
    page_copy(1, display_get());
    DialogTakeMouseEvents();
    if (DialogModePart(text, mode)) return;
    frame_limit(60);
    frame_display();
  }
}
