// The drop-down choosers of Grid Setup for LayersMode and MouseMode. The setting changes while
// the list is open, so the list shows at once what the pointer or the arrow keys pick; there
// is no cancel.
#include <string>

#include "editor/model/model.h"
#include "editor/shell/settings_dialogs.h"
#include "editor/widgets/loop_rest.h"
#include "editor/widgets/widgets.h"
#include "platform/platform.h"

namespace {

constexpr Handle ListBackdropPage = 2;  // Grid Setup's last finished frame
constexpr Color White = 0xFFFFFFFF, ArrowHover = 0x787F7F7F, Highlight = 0xFFC8C8C8;
const char* const LayersEntries[] = {
    "Show all layers. Separate it using ALPHA",   "Show actual layer only",
    "Show actual layer, SPACE for show all",      "Don't show textures, use QUADS, all layers",
    "Don't show textures, use QUAD, one layer",
};
const char* const MouseEntries[] = {"Single squares", "In blocks"};

// One chooser: its entries, and `span`, the right edge of its closed frame from the arrow.
// The list box, its highlight and its pointer area follow from the two.
struct Chooser {
  const char* const* entries;
  int count;
  int span;
  int16_t* layers;  // the setting it edits: LayersMode ...
  float* mouse;     // ... or MouseMode
};

float Value(const Chooser& c) { return c.layers ? *c.layers : *c.mouse; }
void SetValue(const Chooser& c, float v) {
  if (c.layers)
    *c.layers = static_cast<int16_t>(v);
  else
    *c.mouse = v;
}

// The entry a value stands for: rounded, and kept within the list, so that a setting edited
// by hand outside its range shows (and opens on) the entry nearest to it.
int NearestEntry(const Chooser& c, float v) {
  const double rounded = round_half_even(v);
  if (!(rounded > 0)) return 0;
  if (rounded > c.count - 1) return c.count - 1;
  return static_cast<int>(rounded);
}

bool PointerIn(float x1, float y1, float x2, float y2) {
  return InRect(static_cast<float>(mouse_x()), static_cast<float>(mouse_y()), x1, y1, x2, y2) != 0;
}

// What a pass of the open list draws and does from, besides the mouse and the page's state.
struct ListPicture {
  PassInputs inputs;
  uint32_t value = 0;
  bool closing = false;
  bool operator==(const ListPicture&) const = default;
};

ListPicture ListPictureNow(const Chooser& c, bool closing) {
  return {PassInputsNow(), ValueBits(Value(c)), closing};
}

void RunList(const Chooser& c, int x, int y) {
  key_clear();
  delay(0.3);
  SetValue(c, static_cast<float>(NearestEntry(c, Value(c))));
  const std::string up("\0H", 2), down("\0P", 2);
  bool done = false;
  std::string key;
  while (!done && key != "\r") {
    const ListPicture before = ListPictureNow(c, false);
    page_copy(ListBackdropPage, display_get());
    box_fill(x - 5, y - 10, x + c.span + 1, y + 20 * c.count, color_background_get());
    box_draw(x - 5, y - 10, x + c.span + 1, y + 20 * c.count, White);
    const float yy = y + 20 * Value(c);
    box_draw(x - 3, yy - 5, x + c.span - 2, yy + 15, Highlight);
    key = key_read();
    float v = Value(c);
    if (key == up)
      v -= 1;
    else if (key == down)
      v += 1;
    if (v < 0) v = static_cast<float>(c.count - 1);
    if (v > c.count - 1) v = 0;
    SetValue(c, v);
    for (int i = 0; i < c.count; ++i) text_print_at(x + 20, y + 20 * i, c.entries[i]);
    TakeMouseEvents();
    if (PointerIn(x - 5, y - 5, x + c.span + 10, y + 20 * c.count - 10)) {
      SetValue(c, static_cast<float>(round_half_even((mouse_y() - y - 5) / 20.0)));
      done = mouse_button(1) != 0;
    }
    frame_display();
    PassEnd(ListPictureNow(c, done || key == "\r") == before, 50);
  }
  // The press that took the entry must not reach the dialog's buttons under the list.
  WaitMouseRelease();
}

// Works on the mouse state its caller took at the start of the pass. Taking the queue again
// here would swallow the release of a quick click whose press the caller's own buttons,
// drawn after the choosers, have not yet seen: the click would be lost.
void RunChooser(const Chooser& c, int16_t x, int16_t y) {
  text_print_at(x, y, char_text(31));
  box_draw(x - 5, y - 5, x + c.span, y + 14, White);
  text_print_at(x + 20, y, c.entries[NearestEntry(c, Value(c))]);
  if (!PointerIn(x - 10, y - 10, x + 10, y + 10)) return;
  box_fill(x, y - 3, x + 8, y + 10, ArrowHover);
  if (mouse_button(1) != 0) RunList(c, x, y);
}

}  // namespace

void ChooseLayersMode(int16_t x, int16_t y) {
  RunChooser({LayersEntries, 5, 355, &LayersMode, nullptr}, x, y);
}

void ChooseMouseMode(int16_t x, int16_t y) {
  RunChooser({MouseEntries, 2, 155, nullptr, &MouseMode}, x, y);
}
