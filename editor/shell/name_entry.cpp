// "Save MAP as:": the name typed into the document dialog, the file name made from it and
// the save. The map is the user's only copy until it is saved, so the entry closes only on
// a saved map or on No.
#include <string>
#include <vector>

#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "editor/shell/dialog_box.h"
#include "editor/widgets/editor_images.h"
#include "editor/widgets/widgets.h"
#include "platform/platform.h"

namespace {

constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kEntryFill = 0xFF9B7F7F;
constexpr Color kStripBack = 0xFF7D7F7F;
constexpr size_t kLongestName = 25;

struct NameEntryState {
  std::string Name;
  std::string LastKey;
  std::string Cursor;
  float CursorStart = 0;
};

void DrawNameEntryBox(const std::string& title) {
  DialogBoxDraw(kEntryFill);
  line_draw(398, 370, 624, 370, kWhite);
  line_draw(398, 390, 624, 390, kWhite);
  PutImage(ToolButtons(BtnYes).ImageNormal, 420, 388);
  PutImage(ToolButtons(BtnNo).ImageNormal, 545, 388);
  print_mode_set(2);
  text_print_at(465, 355, title);
}

bool PointerInStrip() {
  const int x = mouse_x(), y = mouse_y();
  return 398 <= x && x <= 624 && 370 <= y && y <= 390;
}

// The gaps between the ranges keep the character shown.
std::string CursorCharacter(float elapsed, const std::string& previous) {
  if (elapsed >= 0 && elapsed <= 0.2f) return "-";
  if (elapsed >= 0.21f && elapsed <= 0.41f) return "/";
  if (elapsed >= 0.42f && elapsed <= 0.62f) return "|";
  if (elapsed >= 0.63f && elapsed <= 0.83f) return "\\";
  return previous;
}

// The turning cursor's next step, as the deadline of the rest after the pass that drew it
// at `now`: at once when the next pass turns it already (a turn just begun again).
void CursorWake(const NameEntryState& s, float now) {
  std::string cursor = s.Cursor;
  float start = s.CursorStart;
  CursorTurn(cursor, start, now);
  if (cursor != s.Cursor || start != s.CursorStart) {
    frame_wake_after(now - 1);  // a deadline gone by
    return;
  }
  float elapsed = now - start;
  if (elapsed < 0) elapsed += 86400.0f;
  float next = 0.84f;  // past the last step the turn begins again
  for (float step : {0.21f, 0.42f, 0.63f})
    if (elapsed < step) {
      next = step;
      break;
    }
  frame_wake_after(now + (next - elapsed));
}

void TakeKey(NameEntryState& s) {
  s.LastKey = key_read();
  if (s.LastKey.size() != 1) return;
  const int code = static_cast<unsigned char>(s.LastKey[0]);
  if (NameCharacterAllowed(code))
    s.Name += s.LastKey;
  else if (code == 8 && !s.Name.empty())
    s.Name.pop_back();
}

// Typing until Enter or Yes with an acceptable name (true), or No (false). `fresh` is the
// first entry, which keeps the box as it stands as the backdrop of every pass.
bool TypingLoop(NameEntryState& s, bool fresh) {
  mouse_show("default");
  key_clear();
  s.CursorStart = timer_seconds();
  s.LastKey.clear();
  if (fresh) page_copy(display_get(), 5);
  while (!(s.LastKey == "\r" && NameAcceptable(s.Name))) {
    page_copy(5, display_get());
    TakeMouseEvents();
    const bool held = mouse_button(1) != 0;
    if (InRect(mouse_x(), mouse_y(), 420, 388, 470, 418) != 0) {
      PutImage(ToolButtons(BtnYes).ImageHover, 420, 388);
      if (held && NameAcceptable(s.Name)) break;
    }
    if (InRect(mouse_x(), mouse_y(), 545, 388, 595, 418) != 0) {
      PutImage(ToolButtons(BtnNo).ImageHover, 545, 388);
      if (held) {
        WaitMouseRelease();
        return false;
      }
    }
    const float now = timer_seconds();
    CursorTurn(s.Cursor, s.CursorStart, now);
    if (s.Name.size() > kLongestName) s.Name.resize(kLongestName);
    print_mode_set(1);
    color_set(kWhite, kStripBack);
    text_print_at(410, 378, s.Name + s.Cursor);
    TakeKey(s);
    CursorWake(s, now);
    frame_display();
    frame_rest(0);
  }
  WaitMouseRelease();
  return true;
}

// Waits for a click into the input strip, then types; false when left through No.
bool WaitForName(NameEntryState& s) {
  while (s.Name.empty()) {
    TakeMouseEvents();
    if (PointerInStrip()) {
      mouse_show("text");
      if (mouse_button(1) != 0 && !TypingLoop(s, true)) return false;
    } else {
      mouse_show("default");
    }
    // Keys typed before the strip is clicked go nowhere (the typing clears them as it begins):
    // dropped now, not left waiting to keep the loop from resting.
    key_clear();
    frame_display();
    if (s.Name.empty()) frame_rest(0);  // no rest once the name is typed: the entry goes on
  }
  return true;
}

}  // namespace

bool NameCharacterAllowed(int code) {
  if (code < 32 || code > 126) return false;
  for (char c : std::string("\\/:*?\"<>|"))
    if (code == c) return false;
  return true;
}

bool NameAcceptable(const std::string& name) {
  return name.find_first_not_of('.') != std::string::npos;
}

// Any entry of the name in any letter case is in use, as it is for a texture that Load Map
// writes: a link, whether or not it leads anywhere, a folder, or anything else the save
// must not replace. A folder that cannot be listed is asked for each name itself; a name that
// cannot be looked at ends the numbering there, and the save under it reports why.
std::string MapFileNameFor(const std::string& base) {
  const std::string name = base + ".MAP";
  HeldFolder folder;
  if (!folder_hold(dir_current() + "\\MAP", folder, HOLD_EXISTING)) return name;
  held_list(folder);
  float number = 0;
  std::vector<std::string> named;
  while (held_entries_named(folder, NumberedFileName(name, number), named) && !named.empty())
    number += 1;
  folder_release(folder);
  return NumberedFileName(name, number);
}

void CursorTurn(std::string& cursor, float& start, float now) {
  float elapsed = now - start;
  if (elapsed < 0) elapsed += 86400.0f;  // the timer starts again from 0 at midnight
  if (elapsed > 0.84f)
    start = now;
  else
    cursor = CursorCharacter(elapsed, cursor);
}

bool NameEntry(const std::string& title) {
  DrawNameEntryBox(title);
  NameEntryState s;
  if (!WaitForName(s)) {
    DialogMode = 0;
    return false;
  }
  for (;;) {
    // With no loaded texture there is nothing a save could keep: the notice has said so.
    const bool nothing_to_save = TextureListIsEmpty() != 0;
    std::string file = MapFileNameFor(s.Name);
    if (SaveMapOrNotice(file) || nothing_to_save) return true;
    if (!TypingLoop(s, false)) {
      DialogMode = 0;
      return false;
    }
    frame_display();
  }
}
