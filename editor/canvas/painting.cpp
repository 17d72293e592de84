// Painting the current texture into the active layer with the left button, cell by cell or
// as a dragged block, and erasing the active layer with the middle button.
#include <cstdint>
#include <utility>

#include "editor/canvas/map_steps.h"
#include "editor/canvas/screen_picture.h"
#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

// A setting stored in the record's byte: rounded, low 8 bits.
int8_t SettingByte(float value) { return static_cast<int8_t>(to_i32(value)); }

void WriteRecord(HeightRecord& record, float from, float to, float span, float effect) {
  record.HeightFrom = from;
  record.HeightTo = to;
  record.TextureSpan = SettingByte(span);
  record.TextureEffect = SettingByte(effect);
}

void RefreshKind(float x, float y) {
  CellKindGrid(to_i32(x), to_i32(y)) = to_i32(CellKind(x, y));
}

float LastKindColumn() { return static_cast<float>(array_ubound(CellKindGrid, 1)); }
float LastKindRow() { return static_cast<float>(array_ubound(CellKindGrid, 2)); }

// The white outline from the press to the mouse over the last finished frame, until the
// left button is released; the far corner follows the mouse while it is on the canvas.
void DragBlock(float press_x, float press_y, float& x2, float& y2) {
  while (mouse_button(1) != 0) {
    bool took = false;
    while (mouse_poll() != 0) took = true;
    if (took) LastMouseTime = timer_seconds();
    const float mx = static_cast<float>(mouse_x()), my = static_cast<float>(mouse_y());
    if (OverCanvas(mx, my)) {
      x2 = PixelColumn(mx);
      y2 = PixelRow(my);
      if (x2 > LastKindColumn()) x2 = LastKindColumn();
      if (y2 > LastKindRow()) y2 = LastKindRow();
      page_copy(FramePage, display_get());
      box_draw(press_x, press_y, mx, my, 0xFFFFFFFF);
    }
    frame_display();
  }
}

void PaintBlock(const MapFrame& f) {
  const float press_x = static_cast<float>(mouse_x()), press_y = static_cast<float>(mouse_y());
  float x1 = f.HoverCellX, y1 = f.HoverCellY;
  // A drag that never reaches the canvas again is a click on the press cell.
  float x2 = x1, y2 = y1;
  ScreenPassFlush();
  DragBlock(press_x, press_y, x2, y2);
  const int layer = ActiveLayer();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (float y = y1; y <= y2; y += 1) {
    for (float x = x1; x <= x2; x += 1) {
      PaintCell(x, y, layer);
      RefreshKind(x, y);
    }
  }
}

void Erase(const MapFrame& f) {
  const int c = to_i32(f.HoverCellX), r = to_i32(f.HoverCellY);
  if (ToolButtons(BtnDrawWall).Active != 0) {
    WallGrid(c, r) = 0;
    RefreshKind(f.HoverCellX, f.HoverCellY);
  }
  if (ToolButtons(BtnDrawCeiling).Active != 0) {
    CeilingGrid(c, r) = 0;
    RefreshKind(f.HoverCellX, f.HoverCellY);
  }
  if (ToolButtons(BtnDrawFloor).Active != 0) {
    FloorGrid(c, r) = 0;
    RefreshKind(f.HoverCellX, f.HoverCellY);
  }
}

}  // namespace

void PaintCell(float x, float y, int layer) {
  const int c = to_i32(x), r = to_i32(y);
  const int32_t texture = to_i32(CurrentTexture);
  if (layer == 1) {
    WallGrid(c, r) = texture;
    CeilingGrid(c, r) = 0;
    FloorGrid(c, r) = 0;
    WriteRecord(WallHeightGrid(c, r), WallHeightFrom, WallHeightTo, WallTextureSpan,
                WallTextureEffect);
  } else if (layer == 2) {
    CeilingGrid(c, r) = texture;
    WallGrid(c, r) = 0;
    WriteRecord(CeilingHeightGrid(c, r), CeilingHeightFrom, CeilingHeightTo, CeilingTextureSpan,
                CeilingTextureEffect);
  } else if (layer == 3) {
    FloorGrid(c, r) = texture;
    WallGrid(c, r) = 0;
    WriteRecord(FloorHeightGrid(c, r), FloorHeightFrom, FloorHeightTo, FloorTextureSpan,
                FloorTextureEffect);
  }
}

void PaintAndErase(MapFrame& f) {
  const bool left = mouse_button(1) != 0;
  const bool middle = mouse_button(3) != 0;
  // Only a loaded texture is painted: one that did not load, or 0, would store cells that
  // count as present and are saved, yet show nothing.
  if (left && CurrentTexture < -1) {
    if (MouseMode == 0) {
      PaintCell(f.HoverCellX, f.HoverCellY, ActiveLayer());
      RefreshKind(f.HoverCellX, f.HoverCellY);
    } else if (MouseMode == 1) {
      PaintBlock(f);
    }
  }
  if (middle) Erase(f);
}
