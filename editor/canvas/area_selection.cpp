// The right-button drag over the canvas, the area menu at its end and the chosen operation.
#include "editor/canvas/area_tools.h"
#include "editor/canvas/map_screen.h"
#include "editor/canvas/screen_picture.h"
#include "editor/model/model.h"
#include "editor/widgets/widgets.h"

namespace {

// Strictly inside the canvas's pixel box; the band is drawn only while the pointer is here, but
// the release point is used wherever it lands.
bool OverCanvas(int x, int y) { return 23 < x && x < 920 && 18 < y && y < 666; }

// The rubber band from the press point to the pointer, over the last finished frame, for as
// long as the right button is held.
void DragBand(float press_x, float press_y) {
  while (mouse_button(2) != 0) {
    TakeMouseEvents();
    // Starting each pass from the last finished frame erases the band drawn in the pass before.
    page_copy(FramePage, display_get());
    const int x = mouse_x(), y = mouse_y();
    if (OverCanvas(x, y)) box_draw(press_x, press_y, x, y);
    frame_display();
  }
}

// Cells are 25 pixels wide from the canvas edge at x 23, so with ViewLeft 0, x 24 to 48 gives
// column 1 and x 60 gives ceiling(1.48) = 2.
float CellColumn(float x) { return static_cast<float>(ceiling((x - 23.0f) / 25.0f)) + ViewLeft; }
float CellRow(float y) { return static_cast<float>(ceiling((y - 18.0f) / 25.0f)) + ViewTop; }

Array1<std::string> AreaMenuItems() {
  static const char* const texts[9] = {"Delete all in this area",
                                       "Break current texture into this objects",
                                       "Copy all in this area",
                                       "Insert copyed contens to this area",
                                       "Set WALL/CEILING/FLOOR height in this area",
                                       "Flip textures in this area",
                                       "Delete Objects in this area",
                                       "Delete background sound in this area",
                                       "Add background sound to this area"};
  Array1<std::string> items;
  array_redim(items, 1, 9);
  for (int i = 1; i <= 9; ++i) items(i) = texts[i - 1];
  return items;
}

// The choices are distinct, so at most one operation runs; -1 only waits for the button to come
// up.
void RunAreaChoice(float choice, MapFrame& f) {
  // Whole 32-bit copies: the operations order and clip their own.
  const int32_t x1 = to_i32(f.AreaX1), y1 = to_i32(f.AreaY1);
  const int32_t x2 = to_i32(f.AreaX2), y2 = to_i32(f.AreaY2);
  if (choice == -1) WaitMouseRelease();
  if (choice == 1) ClearArea(x1, y1, x2, y2);
  if (choice == 2) BreakTextureIntoArea(x1, y1, x2, y2);
  // Copy and Paste get the map screen's own float corners, since CopyArea puts f's corners in
  // order itself.
  if (choice == 3) CopyArea(f.AreaX1, f.AreaY1, f.AreaX2, f.AreaY2);
  if (choice == 4) PasteArea(f.AreaX1, f.AreaY1);
  if (choice == 5) BlockHeightSetupDialog(x1, y1, x2, y2);
  if (choice == 6) FlipAreaTextures(x1, y1, x2, y2);
  if (choice == 7) ClearObjectsInArea(x1, y1, x2, y2);
  if (choice == 8) ClearSoundsInArea(x1, y1, x2, y2);
  if (choice == 9) AddSoundToArea(x1, y1, x2, y2);
}

}  // namespace

// The press point is read before the drag and the release point after it. Both become cells in f
// before the menu opens at the release point.
void AreaSelectionStep(MapFrame& f) {
  ScreenPassFlush();
  const float press_x = static_cast<float>(mouse_x()), press_y = static_cast<float>(mouse_y());
  DragBand(press_x, press_y);
  const float release_x = static_cast<float>(mouse_x()), release_y = static_cast<float>(mouse_y());
  f.AreaX1 = CellColumn(press_x);
  f.AreaY1 = CellRow(press_y);
  f.AreaX2 = CellColumn(release_x);
  f.AreaY2 = CellRow(release_y);
  const float choice = PopupMenu(AreaMenuItems(), to_i16(release_x), to_i16(release_y));
  RunAreaChoice(choice, f);
}
