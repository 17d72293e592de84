// Start-up values of the shared model.
#include "editor/model/model.h"

#include <algorithm>
#include <climits>

namespace {

// One toolbar button's caption and top-left corner; kButtons lists them in button index order,
// from 0 "Ok" to 16 "No", which FillToolButtons copies by index.
struct ButtonSpec {
  const char* caption;
  int x, y;
};

// Captions of "Ok" and "No" carry a byte 255 after the two letters.
const ButtonSpec kButtons[17] = {
    {"Ok\xFF", 612, 580},         {"Add Texture", 945, 680},    {"Wall Height", 825, 720},
    {"Load Map", 765, 680},       {"Save Map", 765, 720},       {"New Map", 705, 680},
    {"Add Object", 885, 680},     {"Delete Object", 885, 720},  {"Rotate Object", 825, 680},
    {"Set Grid", 705, 720},       {"Draw Floor", 645, 680},     {"Draw Ceiling", 645, 720},
    {"Draw Wall", 585, 680},      {"Quit", 585, 720},           {"Delete Texture", 945, 720},
    {"Yes", 412, 380},            {"No\xFF", 480, 380}};

// Blank-pads or cuts a caption to exactly 14 characters: "Quit" gains 10 spaces, while "Delete
// Texture" already has 14.
std::string Padded(const char* text) {
  std::string s(text);
  s.resize(14, ' ');
  return s;
}

// A settings value as a grid bound. A negative size would leave grids without cells that
// every Part indexes, so it becomes 0; a size too large to allocate ends in "Out of memory".
int GridBound(float value) {
  double r = round_half_even(value);
  // Written as !(r >= 0), so a NaN result also gives 0, like a negative size.
  if (!(r >= 0)) return 0;
  // The cap keeps bound + 1, the cell count of a 0 .. bound grid, within an int.
  if (r > INT_MAX - 1) return INT_MAX - 1;
  return static_cast<int>(r);
}

}  // namespace

void ModelClear() {
  // Each grid becomes an empty one with no cells until ModelInit sizes it.
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                            &SoundGrid})
    *g = Grid2<int32_t>{};
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    *g = Grid2<HeightRecord>{};
  TextureList = Array1<TextureEntry>{};
  HeldTextures = {};
  array_redim(ToolButtons, 0, 16);
  array_redim(Icons, 0, 12);
  CopyRect = CopyRectangle{};

  MapWidth = MapHeight = 0;
  GridColor = 0;
  ShowGrid = ShowComments = CommentDelay = 0;
  LayersMode = 0;
  MouseMode = 0;
  WallHeightFrom = WallHeightTo = WallTextureSpan = WallTextureEffect = 0;
  CeilingHeightFrom = CeilingHeightTo = CeilingTextureSpan = CeilingTextureEffect = 0;
  FloorHeightFrom = FloorHeightTo = FloorTextureSpan = FloorTextureEffect = 0;
  CopyInsertMode = 0;

  ViewLeft = ViewTop = ViewRight = ViewBottom = 0;
  PaletteFirst = PaletteLast = PaletteSelected = 0;
  CurrentTexture = 0;
  LastMouseTime = 0;
  MouseEventsNoted = 0;
  ScrollAnchorX = ScrollAnchorY = 0;
  SpaceKey = SpaceHeld = 0;
  NewTextureFile.clear();
  NewTextureHandle = 0;
  DialogMode = 0;
  ButtonFont = 0;
  ModalLoopsOpen = 0;
}

void FillToolButtons() {
  // Resized only when the table does not already hold 17 entries, so faces (ImageHover,
  // ImageNormal) set earlier survive a refill.
  if (ToolButtons.count() != 17) array_redim(ToolButtons, 0, 16);
  for (int i = 0; i <= 16; ++i) {
    ToolButton& b = ToolButtons(i);
    b.Caption = Padded(kButtons[i].caption);
    b.X = static_cast<int16_t>(kButtons[i].x);
    b.Y = static_cast<int16_t>(kButtons[i].y);
    // Only "Draw Wall" is latched, so ActiveLayer answers 1 after a refill.
    b.Active = i == BtnDrawWall ? 1 : 0;
    b.Flag2 = 0;
  }
}

void ModelInit() {
  // The sizes come from the settings loaded after ModelClear; e.g. MapWidth 64.5 rounds half-even
  // to 64, giving columns 0 .. 64.
  int w = GridBound(MapWidth), h = GridBound(MapHeight);
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                            &SoundGrid})
    grid_redim(*g, 0, w, 0, h);
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    grid_redim(*g, 0, w, 0, h);
  array_redim(TextureList, 0, 0);
  LastMouseTime = timer_seconds();
  FillToolButtons();
  PaletteFirst = 0;
  PaletteLast = 6;
}

int ActiveLayer() {
  int layer = 0;
  // The tests run wall, ceiling, floor, so when several buttons are latched the later test
  // overwrites the earlier layer.
  if (ToolButtons(BtnDrawWall).Active != 0) layer = 1;
  if (ToolButtons(BtnDrawCeiling).Active != 0) layer = 2;
  if (ToolButtons(BtnDrawFloor).Active != 0) layer = 3;
  return layer;
}
