// The map screen on a fresh model: solid-colour textures, scripted mouse and keys, and the
// pixels of the screen after a frame.
#pragma once

#include "editor/canvas/map_screen.h"
#include "editor/canvas/map_steps.h"
#include "tests/editor_model/model_fixture.h"

class CanvasTest : public ModelTest {
 public:
  // Every grid sized to columns 0 .. last_column and rows 0 .. last_row, all zero.
  static void Resize(int last_column, int last_row) {
    for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                              &SoundGrid})
      grid_redim(*g, 0, last_column, 0, last_row);
    for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
      grid_redim(*g, 0, last_column, 0, last_row);
  }

  // An image filled with one colour.
  static Handle Solid(Color color, int size = 4) {
    const Handle image = image_new(size, size);
    const Handle keep = dest_get();
    dest_set(image);
    dest_clear(color);
    dest_set(keep);
    return image;
  }

  // A list entry holding `handle`; answers its index.
  static int Entry(int32_t handle) {
    array_redim_preserve(TextureList, TextureList.hi + 1);
    TextureList(TextureList.hi) = {handle, handle < -1 ? "TEXTURES\\t.png" : ""};
    return TextureList.hi;
  }

  // A list of `count` loaded textures from index 0, each its own colour.
  static void LoadedList(int count) {
    array_redim(TextureList, 0, count - 1);
    for (int i = 0; i < count; ++i) TextureList(i) = {Solid(0xFF000000 | (i * 40 + 10)), "t"};
  }

  static void Latch(int button) {
    for (int b : {BtnDrawWall, BtnDrawCeiling, BtnDrawFloor}) ToolButtons(b).Active = b == button;
  }

  static void Mouse(int x, int y, int buttons = 0, int wheel = 0) {
    headless::mouse(headless::NOW, 0, x, y, buttons, wheel);
  }
  static void Key(int scan) { headless::key(headless::NOW, 0, 0, scan); }
  static void Char(int ascii) { headless::key(headless::NOW, 0, ascii, 0); }

  static Color Pixel(int x, int y) { return pixel_get(display_get(), x, y); }

  // Top-left pixel of the cell's square on the canvas (its grid line corner).
  static int CellX(int column) { return 23 + 25 * (column - static_cast<int>(ViewLeft) - 1); }
  static int CellY(int row) { return 18 + 25 * (row - static_cast<int>(ViewTop) - 1); }
  // A mouse position inside the cell.
  static void MouseOnCell(int column, int row, int buttons = 0) {
    Mouse(CellX(column) + 12, CellY(row) + 12, buttons);
  }
  static Color CellCentre(int column, int row) { return Pixel(CellX(column) + 12, CellY(row) + 12); }

  // What `over` blended on `under` gives on the screen, worked out by the platform.
  static Color Blended(Color under, Color over) {
    const Handle image = Solid(under, 1);
    const Handle keep = dest_get();
    dest_set(image);
    box_fill(0, 0, 0, 0, over);
    dest_set(keep);
    const Color result = pixel_get(image, 0, 0);
    image_free(image);
    return result;
  }

  static constexpr Color kBackground = 0xFF5F5F5F;
  static constexpr Color kPanel = 0xFF464646;
};
