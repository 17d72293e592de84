#include "editor/widgets/widgets.h"

#include <algorithm>

#include "editor/model/model.h"
#include "editor/widgets/loop_rest.h"
#include "platform/platform.h"

float InRect(float x, float y, float x1, float y1, float x2, float y2) {
  return x1 < x && x < x2 && y1 < y && y < y2 ? 1.0f : 0.0f;
}

// Only an event can end the wait: between events it sleeps.
void WaitMouseRelease() {
  while (mouse_button(1) != 0)
    if (!TakeMouseEvents()) input_wait();
}

void TakeKeyEventsThrough(int code) {
  for (int event = key_hit(); event != 0 && event != code;) event = key_hit();
}

float SpinnerClick(int16_t x, int16_t y) {
  const int mx = mouse_x(), my = mouse_y();
  if (!(x <= mx && mx < x + 21 && y + 3 <= my && my < y + 32)) return 0;
  if (my < y + 18) box_fill(x, y + 3, x + 21, y + 15, 0x647F7F7F);
  if (my > y + 18) box_fill(x, y + 20, x + 21, y + 32, 0x647F7F7F);
  if (mouse_button(1) == 0 || my == y + 18) return 0;
  delay(0.1);
  return my < y + 18 ? 1.0f : -1.0f;
}

namespace {

struct ListBox {
  int left, top, w, h, n;
};

ListBox PlaceListBox(const Array1<std::string>& items, int x, int y) {
  font_set(16);
  ListBox b{};
  b.n = array_ubound(items);
  int widest = 0;
  for (int i = 1; i <= b.n; ++i) widest = std::max(widest, text_width(items(i)));
  b.w = widest + 10;
  b.h = b.n * font_height(16) + 10;
  const int W = image_width(dest_get()), H = image_height(dest_get());
  b.left = W - x - 10 > b.w ? x + 10 : x - 10 - b.w;
  b.top = H - y - 10 > b.h ? y + 10 : y - 10 - b.h;
  return b;
}

// The item padded with blanks so that every row's background runs the same width.
std::string PaddedItem(const std::string& item, int w) {
  const double blanks = round_half_even(w / 8.0 - static_cast<double>(item.size()) - 1);
  return item + std::string(blanks > 0 ? static_cast<size_t>(blanks) : 0, ' ');
}

// What a pass of the list draws and does from, besides the mouse and the page's state.
struct ListPicture {
  PassInputs inputs;
  int sel;
  bool armed;
  uint32_t result;
  bool operator==(const ListPicture&) const = default;
};

ListPicture ListPictureNow(int sel, bool armed, float result) {
  return {PassInputsNow(), sel, armed, ValueBits(result)};
}

}  // namespace

float PopupMenu(const Array1<std::string>& items, int16_t x, int16_t y) {
  page_copy(FramePage, display_get());
  const ListBox b = PlaceListBox(items, x, y);
  box_fill(b.left, b.top, b.left + b.w, b.top + b.h, 0xFF464646);
  box_draw(b.left, b.top, b.left + b.w, b.top + b.h, 0xFF9B9B9B);
  box_draw(b.left + 2, b.top + 2, b.left + b.w - 2, b.top + b.h - 2, 0xFF9B9B9B);
  print_mode_set(1);
  int sel = 1;
  float result = 0;
  // A button still held from the click that opened the list must not choose: only a press
  // made while the list is open counts.
  bool armed = mouse_button(1) == 0;
  for (;;) {
    const ListPicture before = ListPictureNow(sel, armed, result);
    const int event = key_hit();
    if (result != 0) break;
    if (event == 27) {
      result = -1;
      break;
    }
    while (mouse_poll() != 0) sel += mouse_wheel();
    if (mouse_button(1) == 0) armed = true;
    const int mx = mouse_x(), my = mouse_y();
    const bool inside = b.left <= mx && mx <= b.left + b.w && b.top <= my && my <= b.top + b.h;
    bool escaped = false;
    int ty = b.top + 5;
    for (int i = 1; i <= b.n; ++i) {
      if (inside) sel = static_cast<int>(ceiling((my - b.top) / 16.0));
      sel = std::clamp(sel, 1, std::max(b.n, 1));
      if (i == sel)
        color_set(0xFFFFFF00, 0xFF0000FF);
      else
        color_set(0xFFFFFFFF, 0xFF464646);
      text_print_at(b.left + 7, ty, PaddedItem(items(i), b.w));
      ty += 16;
      if (armed && mouse_button(1) != 0) {
        // A click outside the box cancels rather than taking whatever is highlighted.
        result = inside ? static_cast<float>(sel) : -1.0f;
        break;
      }
      const std::string key = key_read();
      if (key == std::string("\0H", 2)) {
        --sel;
      } else if (key == std::string("\0P", 2)) {
        ++sel;
      } else if (key == "\r") {
        result = static_cast<float>(sel);
        break;
      } else if (key == "\x1b") {
        result = -1;
        escaped = true;
        break;
      }
    }
    if (escaped) break;
    frame_display();
    PassEnd(ListPictureNow(sel, armed, result) == before, 0);
  }
  WaitMouseRelease();
  return result;
}
