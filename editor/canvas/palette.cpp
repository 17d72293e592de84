// The texture palette on the right panel: seven slots over a window of TextureList, the
// arrow boxes, the palette keys and the slot clicks that choose CurrentTexture.
#include <algorithm>
#include <string>

#include "editor/canvas/map_steps.h"
#include "editor/canvas/screen_picture.h"
#include "editor/model/model.h"
#include "editor/widgets/editor_images.h"
#include "platform/platform.h"

namespace {

constexpr Color kHighlight = 0x3CFFFFFF;

// Click and highlight rows of the seven slots.
constexpr int kSlotTop[7] = {87, 157, 229, 299, 368, 440, 509};
constexpr int kSlotBottom[7] = {154, 225, 295, 366, 435, 506, 578};

int First() { return TextureList.lo; }
int Last() { return TextureList.hi; }

bool Drawable(int entry) { return TextureList(entry).Handle < -1; }

void SetWindow(int first, int last, int selected) {
  PaletteFirst = static_cast<int16_t>(first);
  PaletteLast = static_cast<int16_t>(last);
  PaletteSelected = static_cast<int16_t>(selected);
}

// PaletteLast seven entries on from PaletteFirst, or the list's end.
int LastFrom(int first) { return first + 6 >= Last() ? Last() : first + 6; }

bool KeyIs(const MapFrame& f, int scan) {
  return f.KeyText == std::string{'\0', static_cast<char>(scan)};
}

void PressedUpBox() {
  ScreenPutIcon(3, 951, 11);
  ScreenBoxFill(950, 10, 997, 57, kHighlight);
}

void PressedDownBox() {
  ScreenPutIcon(4, 951, 611);
  ScreenBoxFill(950, 610, 997, 657, kHighlight);
}

void Home() { SetWindow(First(), LastFrom(First()), First()); }

void End() {
  if (Last() > 6)
    SetWindow(Last() - 6, Last(), Last());
  else
    SetWindow(First(), Last(), Last());
}

void PageUp() {
  if (PaletteFirst - 6 > First()) {
    const int first = PaletteFirst - 6;
    SetWindow(first, first + 6, PaletteSelected - 6);
  } else {
    SetWindow(First(), Last() <= 6 ? Last() : First() + 6, First());
  }
}

void PageDown() {
  if (PaletteLast + 6 < Last()) {
    const int first = PaletteFirst + 6;
    SetWindow(first, first + 6, PaletteSelected + 6);
  } else {
    SetWindow(Last() <= 6 ? First() : Last() - 6, Last(), Last());
  }
}

}  // namespace

int PaletteSlotEntry(int slot) {
  int n = 0;
  const int last = std::min<int>(PaletteLast, Last());
  for (int i = std::max<int>(PaletteFirst, First()); i <= last; ++i) {
    if (!Drawable(i)) continue;
    if (n == slot) return i;
    ++n;
  }
  return -1;
}

void DrawPalette(MapFrame& f) {
  f.SlotY = 95;
  if (PaletteFirst < First()) PaletteFirst = static_cast<int16_t>(First());
  if (PaletteLast > Last()) PaletteLast = static_cast<int16_t>(Last());
  for (int i = PaletteFirst; i <= PaletteLast; ++i) {
    const Handle texture = TextureList(i).Handle;
    if (texture >= -1) continue;
    ScreenPutScaled(texture, 950, f.SlotY, 1000, f.SlotY + 50);
    ScreenPrintMode(2);
    ScreenText(930, f.SlotY, number_text_i32(i));
    f.SlotY += 70;
  }
}

void PaletteFollow() {
  if (PaletteSelected < First()) PaletteSelected = static_cast<int16_t>(First());
  if (PaletteSelected < PaletteFirst) PaletteFirst = PaletteSelected;
  PaletteLast = static_cast<int16_t>(LastFrom(PaletteFirst));
}

void PaletteUpStep() {
  int selected = std::max(PaletteSelected - 1, First());
  const int first = std::min<int>(PaletteFirst, selected);
  SetWindow(first, LastFrom(first), selected);
}

void PaletteDownStep() {
  int selected = std::min(PaletteSelected + 1, Last());
  const int last = std::max<int>(PaletteLast, selected);
  SetWindow(First() >= last - 6 ? First() : last - 6, last, selected);
}

void PaletteArrowBoxes() {
  const int x = mouse_x(), y = mouse_y();
  if (!(950 < x && x < 997)) return;
  if (10 < y && y < 57) {
    if (mouse_button(1) == 0) {
      ScreenBoxFill(950, 10, 997, 57, kHighlight);
    } else {
      PressedUpBox();
      PaletteUpStep();
      delay(0.1);
    }
  }
  if (610 < y && y < 657) {
    if (mouse_button(1) == 0) {
      ScreenBoxFill(950, 610, 997, 657, kHighlight);
    } else {
      PressedDownBox();
      PaletteDownStep();
      delay(0.1);
    }
  }
}

void PaletteKeys(const MapFrame& f) {
  const int x = mouse_x(), y = mouse_y();
  if (!(950 < x && x < 997 && 10 < y && y < 657)) return;
  if (KeyIs(f, SCAN_DOWN)) {
    PressedDownBox();
    PaletteDownStep();
  } else if (KeyIs(f, SCAN_UP)) {
    PressedUpBox();
    PaletteUpStep();
  } else if (KeyIs(f, SCAN_HOME)) {
    Home();
  } else if (KeyIs(f, SCAN_END)) {
    End();
  } else if (KeyIs(f, SCAN_PGUP)) {
    PageUp();
  } else if (KeyIs(f, SCAN_PGDN)) {
    PageDown();
  }
}

// Loaded entries are drawn packed, so the slot's own entry is the one drawn there, not
// PaletteFirst plus the slot number; an empty slot chooses nothing.
void PaletteSlotClick() {
  const int x = mouse_x(), y = mouse_y();
  if (mouse_button(1) == 0 || !(929 < x && x < 1020)) return;
  for (int k = 0; k < 7; ++k) {
    if (y < kSlotTop[k] || y > kSlotBottom[k]) continue;
    const int entry = PaletteSlotEntry(k);
    if (entry >= 0) PaletteSelected = static_cast<int16_t>(entry);
  }
}

void PaletteSelect() {
  if (PaletteSelected > Last()) PaletteSelected = static_cast<int16_t>(Last());
  CurrentTexture = static_cast<float>(TextureList(PaletteSelected).Handle);
}

// The slot in which the selected entry is drawn; an entry that is not drawn keeps its
// place in the window, so a list without textures still highlights slot 0.
void PaletteHighlight() {
  int slot = PaletteSelected - PaletteFirst;
  for (int k = 0; k < 7; ++k)
    if (PaletteSlotEntry(k) == PaletteSelected) slot = k;
  if (slot < 0 || slot > 6) return;
  ScreenBoxDraw(929, kSlotTop[slot], 1020, kSlotBottom[slot], 0xFFFFFF00);
}
