// The map on the canvas: each shown cell's wall, ceiling and floor, as textures or as
// coloured squares, in the way LayersMode asks.
#include <algorithm>

#include "editor/canvas/map_steps.h"
#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

enum Layer { Wall = 1, Ceiling = 2, Floor = 3 };

// The cell's picture: inside the grid lines, 23 pixels each way.
struct CellSquare {
  float sx, sy;
};

int32_t LayerValue(int layer, int c, int r) {
  if (layer == Wall) return WallGrid(c, r);
  if (layer == Ceiling) return CeilingGrid(c, r);
  return FloorGrid(c, r);
}

// Only loaded images are drawn; the first column and row of the view sit left of and above
// the canvas and never pass.
bool Drawn(int32_t value, CellSquare q) { return value < -1 && q.sx > -2 && q.sy > -7; }

void PutTexture(int32_t value, CellSquare q) {
  image_put_scaled(value, q.sx + 1, q.sy + 1, q.sx + 23, q.sy + 23);
}

// The same, for a picture not yet asked whether it is opaque: asked once, the answer stays
// with the picture, and the copy of one known to be opaque takes each pixel straight, where
// one not known is gathered row by row, looked over for alpha and copied again, in every
// cell of every frame.
void PutTextureOpacityKnown(int32_t value, CellSquare q) {
  image_opaque(value);
  PutTexture(value, q);
}

void FillSquare(Color color, CellSquare q) { box_fill(q.sx + 1, q.sy + 1, q.sx + 23, q.sy + 23, color); }

// The two other layers, each in its tint, then the active layer on top, untinted. A cell
// with two or more layers present shows them untinted (alpha 0). An opaque picture on top
// hides the square beneath it, so a loaded picture there is not drawn; one that is not
// loaded is still tried, for its error.
void DrawAllLayers(int active, int c, int r, CellSquare q) {
  const int32_t wall = WallGrid(c, r), ceiling = CeilingGrid(c, r), floor = FloorGrid(c, r);
  float tint_alpha = active == Ceiling ? 20.0f : 50.0f;
  // Two layers present, told by their values and not by their bits: a texture that did not
  // load holds a small positive number, which shares no bit with an image's handle.
  if ((wall != 0 && floor != 0) || (wall != 0 && ceiling != 0) || (floor != 0 && ceiling != 0))
    tint_alpha = 0;
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(to_i32(tint_alpha), 0, 255)) << 24;
  struct Under {
    int layer;
    Color tint;
  };
  Under first{Floor, 0x00FF00}, second{Ceiling, 0x0000FF};
  if (active == Ceiling) first = {Wall, 0xFF0000}, second = {Floor, 0x0000FF};
  if (active == Floor) first = {Wall, 0xFF0000}, second = {Ceiling, 0x00FF00};
  const int32_t top = LayerValue(active, c, r);
  const bool covered = Drawn(top, q) && image_opaque(top);
  for (const Under& u : {first, second}) {
    const int32_t value = LayerValue(u.layer, c, r);
    if (!Drawn(value, q) || (covered && image_valid(value))) continue;
    PutTextureOpacityKnown(value, q);
    FillSquare(alpha | u.tint, q);
  }
  if (Drawn(top, q)) PutTexture(top, q);
}

void DrawQuads(int c, int r, CellSquare q) {
  if (Drawn(FloorGrid(c, r), q)) FillSquare(0x8000FF00, q);
  if (Drawn(CeilingGrid(c, r), q)) FillSquare(0x800000FF, q);
  if (Drawn(WallGrid(c, r), q)) FillSquare(0xFFFF0000, q);
}

Color OpaqueQuadColor(int layer) {
  if (layer == Wall) return 0xFFFF0000;
  if (layer == Ceiling) return color_rgb(0, 0, 255);
  return color_rgb(0, 255, 0);
}

void DrawCell(float mode, int active, int c, int r, CellSquare q) {
  if (mode == 0) {
    DrawAllLayers(active, c, r, q);
  } else if (mode == 1) {
    const int32_t value = LayerValue(active, c, r);
    if (Drawn(value, q)) PutTextureOpacityKnown(value, q);
  } else if (mode == 3) {
    DrawQuads(c, r, q);
  } else if (mode == 4) {
    if (Drawn(LayerValue(active, c, r), q)) FillSquare(OpaqueQuadColor(active), q);
  }
}

constexpr int kButtons[3] = {BtnDrawWall, BtnDrawCeiling, BtnDrawFloor};
constexpr int kLayers[3] = {Wall, Ceiling, Floor};

void CopyLayerSettings(MapFrame& f, int layer) {
  if (layer == Wall) f.LayerTextureSpan = WallTextureSpan, f.LayerTextureEffect = WallTextureEffect;
  if (layer == Ceiling)
    f.LayerTextureSpan = CeilingTextureSpan, f.LayerTextureEffect = CeilingTextureEffect;
  if (layer == Floor) f.LayerTextureSpan = FloorTextureSpan, f.LayerTextureEffect = FloorTextureEffect;
}

}  // namespace

void DrawLayers(MapFrame& f) {
  float mode = LayersMode;
  if (LayersMode == 2) mode = SpaceHeld == 0 ? 1.0f : 0.0f;
  const float left = ViewLeft, right = ViewRight, top = ViewTop, bottom = ViewBottom;
  // Cells never overlap, so the order is free: row by row the writes run along the
  // screen's memory.
  for (float y = top; y <= bottom; y += 1) {
    for (float x = left; x <= right; x += 1) {
      const CellSquare q{x * 25 + 23 - 25 - left * 25, y * 25 + 18 - 25 - top * 25};
      if (!(q.sx < 922 && q.sy < 666)) continue;
      const int c = to_i32(x), r = to_i32(y);
      for (int b = 0; b < 3; ++b) {
        if (ToolButtons(kButtons[b]).Active == 0) continue;
        CopyLayerSettings(f, kLayers[b]);
        DrawCell(mode, kLayers[b], c, r, q);
      }
    }
  }
}

// The view's first cell always passes the screen test (it lies just left of and above the
// canvas), so DrawLayers leaves the last active layer's settings whenever the view has a cell.
void LayerSettingsOfView(MapFrame& f) {
  if (!(ViewTop <= ViewBottom && ViewLeft <= ViewRight)) return;
  for (int b = 0; b < 3; ++b)
    if (ToolButtons(kButtons[b]).Active != 0) CopyLayerSettings(f, kLayers[b]);
}
