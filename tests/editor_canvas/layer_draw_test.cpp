// The layers on the canvas in each display mode, and which cells of the view are drawn.
#include "canvas_fixture.h"

namespace {

// Three solid texture colours that differ, so a single pixel tells which layer was drawn on top or
// under a tint.
constexpr Color kWall = 0xFF804020, kCeiling = 0xFF203080, kFloor = 0xFF208040;
constexpr Color kBg = CanvasTest::kBackground;

// Layer contents: 0 empty, 1 the layer's texture, -1 the value -1, kNotLoaded a cell of a
// texture that did not load.
constexpr int kNotLoaded = 2;

// One parameter row. mode goes to LayersMode, space to SpaceHeld and button is latched as the
// active layer. wall, ceiling and floor are content codes for cell (3, 4). expected yields the
// colour every pixel of that cell's picture must have.
struct LayerCase {
  const char* name;
  int16_t mode;
  int space;
  int button;
  int wall, ceiling, floor;
  // A function rather than a Color, because the tinted cases call Blended when the test runs.
  Color (*expected)();
};

// The top byte of tint is its alpha. For example, 0x3200FF00 is green at alpha 50 and 0x140000FF
// is blue at alpha 20.
Color Tinted(Color texture, Color tint) { return CanvasTest::Blended(texture, tint); }

// Modes by number, as the names give them: 0 all layers, 1 actual layer, 2 switched by SpaceHeld,
// 3 quads, 4 one quad, 5 unknown. In "blue over green", the quads case first blends green at alpha
// 0x80 into the background, then blue at alpha 0x80 over that.
const LayerCase kCases[] = {
    {"all layers, wall active, lone floor tinted green", 0, 0, BtnDrawWall, 0, 0, 1,
     [] { return Tinted(kFloor, 0x3200FF00); }},
    {"all layers, wall active, lone ceiling tinted blue", 0, 0, BtnDrawWall, 0, 1, 0,
     [] { return Tinted(kCeiling, 0x320000FF); }},
    {"all layers, wall active, floor and ceiling untinted", 0, 0, BtnDrawWall, 0, 1, 1,
     [] { return kCeiling; }},
    {"all layers, wall active, wall alone plain", 0, 0, BtnDrawWall, 1, 0, 0, [] { return kWall; }},
    {"all layers, wall active, wall on top", 0, 0, BtnDrawWall, 1, 1, 1, [] { return kWall; }},
    {"all layers, ceiling active, lone floor tinted blue at 20", 0, 0, BtnDrawCeiling, 0, 0, 1,
     [] { return Tinted(kFloor, 0x140000FF); }},
    {"all layers, ceiling active, lone wall tinted red at 20", 0, 0, BtnDrawCeiling, 1, 0, 0,
     [] { return Tinted(kWall, 0x14FF0000); }},
    {"all layers, ceiling active, ceiling over floor", 0, 0, BtnDrawCeiling, 0, 1, 1,
     [] { return kCeiling; }},
    {"all layers, floor active, lone ceiling tinted green", 0, 0, BtnDrawFloor, 0, 1, 0,
     [] { return Tinted(kCeiling, 0x3200FF00); }},
    {"all layers, floor active, lone wall tinted red", 0, 0, BtnDrawFloor, 1, 0, 0,
     [] { return Tinted(kWall, 0x32FF0000); }},
    {"all layers, floor active, floor over ceiling", 0, 0, BtnDrawFloor, 0, 1, 1,
     [] { return kFloor; }},
    {"all layers, a -1 layer makes the tint transparent", 0, 0, BtnDrawWall, 0, -1, 1,
     [] { return kFloor; }},
    {"all layers, a -1 layer alone draws nothing", 0, 0, BtnDrawWall, -1, 0, 0,
     [] { return kBg; }},
    {"all layers, a texture that did not load makes the tint transparent", 0, 0, BtnDrawWall, 0,
     kNotLoaded, 1, [] { return kFloor; }},
    {"all layers, an active layer that did not load makes the tint transparent", 0, 0,
     BtnDrawWall, kNotLoaded, 0, 1, [] { return kFloor; }},
    {"all layers, a texture that did not load alone draws nothing", 0, 0, BtnDrawWall,
     kNotLoaded, 0, 0, [] { return kBg; }},
    {"actual layer, other layers hidden", 1, 0, BtnDrawWall, 0, 1, 1, [] { return kBg; }},
    {"actual layer, floor shown", 1, 0, BtnDrawFloor, 0, 1, 1, [] { return kFloor; }},
    {"space switch released shows the actual layer", 2, 0, BtnDrawWall, 0, 0, 1,
     [] { return kBg; }},
    {"space switch held shows all layers", 2, 1, BtnDrawWall, 0, 0, 1,
     [] { return Tinted(kFloor, 0x3200FF00); }},
    {"quads, floor and ceiling blue over green", 3, 0, BtnDrawWall, 0, 1, 1,
     [] { return Tinted(Tinted(kBg, 0x8000FF00), 0x800000FF); }},
    {"quads, any active layer", 3, 0, BtnDrawCeiling, 0, 0, 1,
     [] { return Tinted(kBg, 0x8000FF00); }},
    {"quads, wall covers the others", 3, 0, BtnDrawFloor, 1, 1, 1,
     [] { return Color{0xFFFF0000}; }},
    {"one quad, wall red", 4, 0, BtnDrawWall, 1, 1, 1, [] { return Color{0xFFFF0000}; }},
    {"one quad, ceiling blue", 4, 0, BtnDrawCeiling, 0, 1, 1, [] { return Color{0xFF0000FF}; }},
    {"one quad, floor green", 4, 0, BtnDrawFloor, 0, 1, 1, [] { return Color{0xFF00FF00}; }},
    {"one quad, active layer missing", 4, 0, BtnDrawWall, 0, 1, 1, [] { return kBg; }},
    {"unknown mode draws nothing", 5, 0, BtnDrawWall, 1, 1, 1, [] { return kBg; }},
};

// Each row of kCases runs CellShowsItsLayers once, on a fresh CanvasTest fixture.
class LayerModeTest : public CanvasTest, public testing::WithParamInterface<LayerCase> {};

// A texture that did not load holds a small positive number: here one that shares no bit
// with the floor's handle, so that a test of bits could not tell both layers present.
int32_t Content(int code, Handle texture, Handle floor) {
  // Code 1 becomes the layer's texture handle and kNotLoaded becomes ~floor. Any other code (0 or
  // -1) is stored as it is. The floor layer also goes through this mapping, with floor as its own
  // texture.
  return code == 1 ? texture : code == kNotLoaded ? ~floor : code;
}

TEST_P(LayerModeTest, CellShowsItsLayers) {
  const LayerCase& c = GetParam();
  // These globals are set before MapScreen, which reads them while drawing the frame.
  LayersMode = c.mode;
  SpaceHeld = c.space;
  Latch(c.button);
  // The floor handle is made once and used twice: as the floor layer's content and as the base of
  // the not-loaded value.
  const Handle floor = Solid(kFloor);
  WallGrid(3, 4) = Content(c.wall, Solid(kWall), floor);
  CeilingGrid(3, 4) = Content(c.ceiling, Solid(kCeiling), floor);
  FloorGrid(3, 4) = Content(c.floor, floor, floor);
  MapScreen();
  const Color want = c.expected();
  // The whole 23 by 23 picture, nothing beyond it.
  const int sx = CellX(3), sy = CellY(4);
  // Offsets 1 to 23 from the cell origin, corner, middle and far corner, must all show the
  // picture.
  EXPECT_EQ(Pixel(sx + 1, sy + 1), want);
  EXPECT_EQ(Pixel(sx + 12, sy + 12), want);
  EXPECT_EQ(Pixel(sx + 23, sy + 23), want);
  // Offset 24 to the right and the origin row itself lie just outside the picture, so they must
  // keep the background.
  EXPECT_EQ(Pixel(sx + 24, sy + 12), kBg);
  EXPECT_EQ(Pixel(sx + 12, sy), kBg);
}

// googletest needs parameterised test names made only of letters, digits and underscores, and each
// one unique. Every other character in a case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Modes, LayerModeTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(CanvasTest, TheViewsFirstColumnAndRowAreNeverDrawn) {
  // The grids run from 0 to 60 inclusive, so the loops fill column 5 and row 7 along their whole
  // length.
  Resize(60, 60);
  const Handle wall = Solid(kWall);
  for (int i = 0; i <= 60; ++i) {
    WallGrid(5, i) = wall;
    WallGrid(i, 7) = wall;
  }
  // With the view starting at column 5 and row 7, those two lines lie partly off the canvas. They
  // must not appear, and the canvas opens with column 6 and row 8.
  ViewLeft = 5;
  ViewTop = 7;
  MapScreen();
  EXPECT_EQ(Pixel(10, CellY(9) + 12), kBg);   // column 5 would lie at x -1 .. 21
  EXPECT_EQ(Pixel(CellX(9) + 12, 10), kBg);   // row 7 would lie at y -6 .. 16
  EXPECT_EQ(Pixel(0, 0), kBg);
  // Cell (6, 8) holds nothing yet, so its centre must show the background until a wall is put
  // there.
  EXPECT_EQ(CellCentre(6, 8), kBg);
  WallGrid(6, 8) = wall;
  MapScreen();
  EXPECT_EQ(Pixel(24, 19), kWall);  // column 6, row 8 open the canvas
}

// The spans in the comments imply a 25-pixel step and a 23-pixel picture. Column 1 starts at x 24,
// so column 36 starts at 24 + 35 × 25 = 899 and ends at 921. Row 1 starts at y 19, so row 26 ends
// at 19 + 25 × 25 + 22 = 666.
TEST_F(CanvasTest, TheCanvasShows36ColumnsAnd26Rows) {
  Resize(60, 60);
  const Handle wall = Solid(kWall);
  for (int i = 1; i <= 60; ++i) {
    WallGrid(i, 1) = wall;
    WallGrid(1, i) = wall;
  }
  MapScreen();
  EXPECT_EQ(CellCentre(36, 1), kWall);
  EXPECT_EQ(Pixel(921, CellY(1) + 12), kWall);  // the last square ends at 921
  // x 935 lies inside where column 37 would be (924 to 946), so the right panel must show there.
  EXPECT_EQ(Pixel(935, CellY(1) + 12), kPanel);  // column 37 is not drawn
  EXPECT_EQ(Pixel(CellX(1) + 12, 666), kWall);  // the 26th row ends at 666
  EXPECT_EQ(Pixel(CellX(1) + 12, 690), kPanel);  // row 27 is not drawn
}

// DrawLayers is called directly with its own MapFrame. It copies the active layer's span and
// effect into that frame. The first check shows the wall is the layer latched by default.
TEST_F(CanvasTest, ActiveLayerSettingsAreCopiedForTheHoverLines) {
  WallTextureSpan = 3;
  WallTextureEffect = 4;
  FloorTextureSpan = 5;
  FloorTextureEffect = 6;
  MapFrame f;
  // A view range is set because no MapScreen runs here to set one.
  ViewRight = 10;
  ViewBottom = 8;
  DrawLayers(f);
  EXPECT_EQ(f.LayerTextureSpan, 3);
  EXPECT_EQ(f.LayerTextureEffect, 4);
  // The same frame is reused. With the floor latched, the wall's values are overwritten by the
  // floor's.
  Latch(BtnDrawFloor);
  DrawLayers(f);
  EXPECT_EQ(f.LayerTextureSpan, 5);
  EXPECT_EQ(f.LayerTextureEffect, 6);
}

TEST_F(CanvasTest, TransparentTexturePixelsShowWhatLiesBelow) {
  const Handle holed = Solid(kWall);
  // The 4 by 4 texture is stretched over the cell's 23 by 23 pixels. Offset 1 falls on its first
  // pixel, now fully transparent, and offset 20 falls on an opaque pixel.
  image_pixels(holed)[0] = 0x00000000;  // top-left pixel of a 4 by 4 texture
  WallGrid(2, 2) = holed;
  MapScreen();
  EXPECT_EQ(Pixel(CellX(2) + 1, CellY(2) + 1), kBg);
  EXPECT_EQ(Pixel(CellX(2) + 20, CellY(2) + 20), kWall);
}

}  // namespace
