// One frame of the map screen in its fixed order of steps, and the film strip.
#include "editor/canvas/map_screen.h"

#include "editor/canvas/map_steps.h"
#include "editor/canvas/screen_picture.h"
#include "editor/model/model.h"
#include "editor/widgets/editor_images.h"
#include "platform/platform.h"

namespace {

void DrawPanels() {
  ScreenBoxFill(0, 668, 1023, 767, 0xFF464646);
  ScreenBoxFill(923, 0, 1023, 767, 0xFF464646);
  ScreenBoxDraw(923, 0, 1023, 668, 0xFFFFFFFF);
  ScreenBoxDraw(0, 668, 1023, 767, 0xFFFFFFFF);
}

void DrawCornerIcons() {
  ScreenPutIcon(1, 10, 700);
  ScreenPutIcon(2, 510, 700);
  ScreenPutIcon(3, 950, 10);
  ScreenPutIcon(4, 950, 610);
}

void DrawSlotFrames() {
  for (int y = 85; y <= 505; y += 70) ScreenPutIcon(6, 927, y);
}

// Every queued mouse event, then one typed key; a rolled wheel stands in for Up or Down.
void TakeMouseAndKey(MapFrame& f) {
  while (mouse_poll() != 0) f.WheelSum += static_cast<float>(mouse_wheel());
  // Any mouse event is activity, also those a dialog took since the last frame: the comment
  // box waits for the mouse to rest.
  NoteMouseActivity();
  f.WheelSum *= 2;
  f.KeyText = key_read();
  if (f.WheelSum > 0) f.KeyText = std::string{'\0', static_cast<char>(SCAN_DOWN)};
  if (f.WheelSum < 0) f.KeyText = std::string{'\0', static_cast<char>(SCAN_UP)};
  f.WheelKey = f.WheelSum != 0;
  f.WheelSum = 0;
}

}  // namespace

void MapScreen() {
  MapFrame f;
  // Under a dialog or the picker the screen is only a picture: their loop owns the input.
  const bool input = ModalLoopsOpen <= 0;
  ScreenClear(0xFF5F5F5F);
  DrawPanels();
  DrawCornerIcons();
  DrawSlotFrames();
  DrawPalette(f);
  if (input) TakeMouseAndKey(f);
  PaletteFollow();
  if (input) {
    PaletteArrowBoxes();
    PaletteKeys(f);
    PaletteSlotClick();
  }
  PaletteSelect();
  PaletteHighlight();
  ScreenGridLines();
  if (input && MouseOverCanvas()) CanvasInput(f);
  ViewClampAndHover(f);
  HoverKindStep(f);
  ScreenLayers(f);
  if (!input || !MouseOverCanvas()) return;
  HoverInfoStep(f);
  PaintAndErase(f);
}

void DrawFilmStrip() {
  for (int x = 63; x <= 428; x += 73) ScreenPutIcon(12, x, 670);
}
