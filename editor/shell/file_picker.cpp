// The file picker's screen and loop: the panel over the editor's screen, the scrolling list
// with its thumb, arrows, Back and Ok, and what a frame's key or click does.
#include <algorithm>

#include "editor/shell/file_picker.h"
#include "editor/model/model.h"
#include "editor/widgets/editor_images.h"
#include "editor/widgets/widgets.h"
#include "mapfile/mapfile.h"

namespace {

constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kYellow = 0xFFFFFF00;
constexpr Color kPanel = 0xFF464646;
constexpr Color kPanelLine = 0xFFC8C8C8;
constexpr Color kDim = 0xBE464646;
constexpr Color kLit = 0x3CFFFFFF;
const std::string kUp("\0H", 2), kDown("\0P", 2), kEnter("\r"), kEsc("\x1b");

bool PointerIn(double x1, double y1, double x2, double y2) {
  return InRect(mouse_x(), mouse_y(), x1, y1, x2, y2) != 0;
}

bool ChooseKind(PickerState& s, const std::string& kind, const std::string& here) {
  s.Kind = kind;
  if (kind == "JPGBMPGIFPNG") {
    s.Title = "Select texture:";
    s.Folder = "TEXTURES";
    s.PreviewPrefix = here + "\\textures\\";
  } else if (kind == "MAP") {
    s.Title = "Select map:";
    s.Folder = "MAP";
    s.PreviewPrefix = here + "\\map\\";
  } else if (kind == "OBJ") {
    s.Title = "Select object:";
    s.Folder = "OBJ";
  } else {
    return false;
  }
  return true;
}

void DrawPanel(const PickerState& s) {
  box_fill(222, 166, 824, 568, kPanel);
  box_draw(222, 166, 824, 568, kPanelLine);
  box_draw(224, 168, 822, 566, kPanelLine);
  print_mode_set(2);
  text_print_at(250 + text_width(s.Title) / 2.0, 190, s.Title);
  text_print_at(643, 190, "Preview: ");
  box_draw(250, 210, 500, 530, kWhite);
  box_draw(550, 210, 796, 530, kWhite);
}

void DrawResting() {
  for (int i = 8; i <= 11; ++i)
    if (Icons(i) < -1) image_clear_color(0, Icons(i));
  font_set(16);
  PutIcon(8, 420, 533);
  box_fill(420, 533, 500, 563, 0xC8464646);
  PutIcon(9, 250, 533);
  box_fill(260, 533, 295, 563, kDim);
  PutIcon(10, 475, 210);
  box_fill(475, 214, 495, 230, kDim);
  PutIcon(11, 475, 510);
  box_fill(475, 510, 495, 525, kDim);
  box_fill(475, 228, 495, 510, 0xFF7F7F7F);
}

// Said in the list itself: the editor goes on, with the map it holds, once the user backs out.
void DrawListFailure(const PickerState& s) {
  font_set(8);
  color_set_foreground(kWhite);
  text_print_at(258, 240, "Can not list folder");
  text_print_at(258, 252, s.Folder);
}

void ThumbStep(PickerState& s) {
  s.ThumbY = 228 + static_cast<float>(s.PickSelected) * s.ThumbStep;
  box_fill(480, s.ThumbY, 490, s.ThumbY + 30, 0xFF646478);
  if (!PointerIn(480, s.ThumbY, 490, s.ThumbY + 30)) {
    s.DragAnchorY = 0;
    return;
  }
  const float y = static_cast<float>(mouse_y());
  if (s.DragAnchorY == 0) s.DragAnchorY = y;
  if (mouse_button(1) == 0) return;
  if (s.DragAnchorY > y) s.FrameKey = kUp;
  if (s.DragAnchorY < y) s.FrameKey = kDown;
}

// "Back" or "Ok" with its left edge at x: lit under the pointer, where a held button gives
// the frame the button's key.
void PickerButton(PickerState& s, int x, const char* caption, int icon, const std::string& key) {
  text_print_at(x + 35, 543, caption);
  box_draw(x, 533, x + 80, 563, kWhite);
  if (!PointerIn(x, 533, x + 80, 563)) return;
  PutIcon(icon, x, 533);
  box_fill(x, 533, x + 80, 563, kLit);
  if (s.ButtonHeld) s.FrameKey = key;
}

void ButtonsStep(PickerState& s) {
  font_set(16);
  color_set_foreground(kWhite);
  PickerButton(s, 420, "Back", 8, kEsc);
  PickerButton(s, 250, "  Ok", 9, kEnter);
  font_set(8);
  if (PointerIn(475, 214, 495, 230)) {
    PutIcon(10, 475, 210);
    if (s.ButtonHeld) s.FrameKey = kUp;
  }
  if (PointerIn(475, 510, 495, 525)) {
    PutIcon(11, 475, 510);
    if (s.ButtonHeld) s.FrameKey = kDown;
  }
}

// Enter on the highlighted entry: true when it is accepted (or there is nothing to choose).
bool Accept(PickerState& s) {
  const int last = s.PickList.hi;
  if (last == 0) return true;
  if (s.PickSelected < 0 || s.PickSelected > last) return false;
  const std::string& name = s.PickList(s.PickSelected);
  if (s.Folder == "TEXTURES") {
    // A picture too large for the memory left says so, once for the entry while the listing
    // stands; one that is no picture is refused without a word, as ever.
    const size_t errors = EntryOpenBegin(name);
    const Handle image = image_load(s.PreviewPrefix + name, IMAGE_32);
    if (image == -1 && image_refused_for_memory()) error_raise(ERR_OUT_OF_MEMORY);
    EntryOpenEnd(s, name, errors);
    if (image >= -1) return false;
    s.Result = dir_current() + "\\textures\\" + name;
    image_free(image);
    return true;
  }
  if (s.Folder == "MAP") {
    const std::string path = dir_current() + "\\map\\" + name;
    // A map whose open failed has had its box: Enter on it again is refused without another.
    const size_t errors = EntryOpenBegin(name);
    const int accepted = IsMapFile(path);
    EntryOpenEnd(s, name, errors);
    if (accepted != 1) return false;
    s.Result = path;
    return true;
  }
  return false;
}

// True when the picker ends with this frame's key.
bool KeyStep(PickerState& s) {
  if (s.FrameKey == kUp) {
    --s.PickSelected;
  } else if (s.FrameKey == kDown) {
    ++s.PickSelected;
  } else if (s.FrameKey == kEnter) {
    return Accept(s);
  } else if (s.FrameKey == kEsc) {
    return true;
  }
  return false;
}

// The window follows the highlight one row a frame.
void WindowStep(PickerState& s) {
  const int last = s.PickList.hi;
  if (s.PickFirst > s.PickSelected) --s.PickFirst;
  if (s.PickSelected < 0) s.PickSelected = 0;
  if (s.PickSelected > s.PickLast) ++s.PickFirst;
  if (s.PickSelected > last) s.PickSelected = last;
  if (s.PickFirst > last - 20) s.PickFirst = last - 20;
  if (s.PickFirst < 0) s.PickFirst = 0;
  s.PickLast = std::min(s.PickFirst + 20, last);
}

std::string RowText(const std::string& name) {
  if (name.size() > 28) return name.substr(0, 25) + "...";
  return name;
}

void RowsStep(PickerState& s) {
  for (int r = s.PickFirst; r <= s.PickLast; ++r) {
    color_set_foreground(r == s.PickSelected ? kYellow : kWhite);
    text_print_at(250, 220 + 15 * (r - s.PickFirst), RowText(s.PickList(r)));
    if (r == s.PickSelected) PreviewDraw(s, r);
  }
}

}  // namespace

bool PickerOpen(PickerState& s, const std::string& kind) {
  s = PickerState{};
  if (!ChooseKind(s, kind, dir_current())) return false;
  DrawPanel(s);
  s.ListFailed = !ListFolder(s.Folder, s.FolderNames);
  BuildPickList(s.Kind, s.FolderNames, s.PickList);
  DrawResting();
  if (s.ListFailed) DrawListFailure(s);
  const int last = s.PickList.hi;
  s.PickLast = std::min(20, last);
  s.ThumbStep = last > 0 ? 252.0f / static_cast<float>(last) : 0;
  page_copy(display_get(), 1);
  return true;
}

bool PickerFrame(PickerState& s) {
  page_copy(1, display_get());
  s.MouseSeen = false;
  while (mouse_poll() != 0) {
    s.WheelSum += mouse_wheel();
    s.MouseSeen = true;
  }
  s.FrameKey = key_read();
  if (s.PickList.hi > 0) ThumbStep(s);
  if (s.MouseSeen && PointerIn(250, 220, 400, 530)) {
    s.PickSelected = s.PickFirst + static_cast<int>(ceiling((mouse_y() - 222) / 16.0));
    if (mouse_button(1) != 0) s.FrameKey = kEnter;
  }
  s.ButtonHeld = mouse_button(1) != 0;
  s.PickSelected += s.WheelSum;
  s.WheelSum = 0;
  ButtonsStep(s);
  if (s.ButtonHeld) {
    s.ButtonHeld = false;
    delay(0.1);
  }
  if (KeyStep(s)) return true;
  WindowStep(s);
  RowsStep(s);
  return false;
}

// The next pass draws otherwise with no input (the window following the highlight a row a
// frame, a preview's second frame): it comes at once rather than after a rest.
bool PickerSettled(const PickerState& s) {
  PickerState next = s;
  WindowStep(next);
  return !s.PreviewFresh && next.PickFirst == s.PickFirst && next.PickLast == s.PickLast &&
         next.PickSelected == s.PickSelected;
}

void PickerClose(PickerState& s) { PreviewFree(s); }

std::string PickFile(const std::string& kind) {
  PLACE();
  PickerState s;
  ++ModalLoopsOpen;
  if (PickerOpen(s, kind)) {
    while (!PickerFrame(s)) {
      if (!PickerSettled(s)) frame_wake_after(timer_seconds() - 1);  // a deadline gone by
      frame_display();
      frame_rest(50);
    }
  }
  PickerClose(s);
  --ModalLoopsOpen;
  // The click that closed the picker, and the keys typed into it (an Esc left queued would
  // close the next area menu at once), belong to it alone.
  WaitMouseRelease();
  key_clear();
  return s.Result;
}
