// Whole map-screen frames pinned by a digest of every pixel: the layers in each mode and
// tint, the grid in opaque and translucent colours, scrolled views and the view's first
// column and row. Any faster drawing route must leave every one of these frames as it is.
#include <cstdint>

#include "canvas_fixture.h"
#include "support/pixel_digest.h"

namespace {

enum Alpha { Opaque, Translucent, Holed };

// A picture whose pixels all differ; its alpha opaque, anything from 0 to 255, or opaque
// with every third pixel transparent.
Handle Pattern(int w, int h, uint32_t seed, Alpha alpha) {
  const Handle image = image_new(w, h);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < w * h; ++i) {
    const uint32_t v = Mix(uint32_t(i) * 977u + seed);
    p[i] = (v & 0xFFFFFF) | 0xFF000000u;
    if (alpha == Translucent) p[i] = v;
    if (alpha == Holed && i % 3 == 0) p[i] = v & 0xFFFFFF;
  }
  return image;
}

// A 256-colour picture with a transparent index.
Handle Indexed(int w, int h) {
  const Handle image = image_new(w, h, IMAGE_256);
  for (int i = 0; i < 256; ++i) palette_color_set(i, 0xFF000000u | Mix(uint32_t(i)), image);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < w * h; ++i) p[i] = Mix(uint32_t(i) + 5) & 15;
  image_clear_color(3, image);
  return image;
}

struct FrameCase {
  const char* name;
  int16_t mode;
  int space, button;
  float show_grid;
  Color grid;
  float view_left, view_top;
  int last;  // the grids' last column and row
  uint64_t digest;
};

constexpr Color kWhite = 0xFFFFFFFF;

const FrameCase kFrames[] = {
    {"all_layers_wall_active", 0, 0, BtnDrawWall, 1, kWhite, 0, 0, 100, 0x6f1edef6def0087e},
    {"all_layers_ceiling_active", 0, 0, BtnDrawCeiling, 1, kWhite, 0, 0, 100, 0x4fa25d73ac3866b4},
    {"all_layers_floor_active", 0, 0, BtnDrawFloor, 1, kWhite, 0, 0, 100, 0x61f53ab26d8e1df8},
    {"grid_opaque_colour", 0, 0, BtnDrawWall, 1, 0xFF20C040, 0, 0, 100, 0xff4572db44100ace},
    {"grid_half_alpha", 0, 0, BtnDrawWall, 1, 0x80FF8040, 0, 0, 100, 0x5b96acaf98167bde},
    {"grid_alpha_1", 0, 0, BtnDrawCeiling, 1, 0x01FFFFFF, 0, 0, 100, 0xffb69468202b55f8},
    {"grid_alpha_254", 0, 0, BtnDrawFloor, 1, 0xFE00FF00, 0, 0, 100, 0xce07a15b2cea2360},
    {"grid_alpha_0", 0, 0, BtnDrawWall, 1, 0x00FFFFFF, 0, 0, 100, 0x584ccae8f8e9437e},
    {"grid_hidden", 0, 0, BtnDrawWall, 0, kWhite, 0, 0, 100, 0x584ccae8f8e9437e},
    {"grid_shown_by_any_non_zero", 0, 0, BtnDrawWall, 0.5f, 0xFF000000, 0, 0, 100,
     0xaba1604eb2e7da0e},
    {"actual_layer_wall", 1, 0, BtnDrawWall, 1, kWhite, 0, 0, 100, 0xe3cfb22c0dfdb807},
    {"actual_layer_ceiling", 1, 0, BtnDrawCeiling, 1, 0x80FFFFFF, 0, 0, 100, 0xd4dc348e193e2fb6},
    {"actual_layer_floor", 1, 0, BtnDrawFloor, 1, kWhite, 0, 0, 100, 0xa6f97dc0bc70656b},
    {"space_switch_released", 2, 0, BtnDrawCeiling, 1, kWhite, 0, 0, 100, 0x7aa7c3ec4a6c30b6},
    {"space_switch_held", 2, 1, BtnDrawCeiling, 1, kWhite, 0, 0, 100, 0x4fa25d73ac3866b4},
    {"quads", 3, 0, BtnDrawWall, 1, kWhite, 0, 0, 100, 0x6eaefecb47d85668},
    {"quads_translucent_grid", 3, 0, BtnDrawFloor, 1, 0x40FFFFFF, 0, 0, 100, 0xa0c80311ddb0fa8c},
    {"one_quad_wall", 4, 0, BtnDrawWall, 1, kWhite, 0, 0, 100, 0xf63ac5b4ab4ad338},
    {"one_quad_ceiling", 4, 0, BtnDrawCeiling, 1, kWhite, 0, 0, 100, 0x94e0d617e475c89e},
    {"one_quad_floor", 4, 0, BtnDrawFloor, 1, 0xC0102030, 0, 0, 100, 0x393a18d4d4fde068},
    {"unknown_mode", 5, 0, BtnDrawWall, 1, kWhite, 0, 0, 100, 0xe2a46df183a81f74},
    {"scrolled_all_layers", 0, 0, BtnDrawWall, 1, kWhite, 5, 7, 100, 0x22e4454151502034},
    {"scrolled_to_the_end", 0, 0, BtnDrawFloor, 1, 0x80FFFFFF, 64, 74, 100, 0x3f0e6b903f8d3c6b},
    {"scrolled_one_quad", 4, 0, BtnDrawWall, 1, 0x80FFFFFF, 13, 2, 100, 0x7411cd4f730b0f36},
    {"small_grid", 0, 0, BtnDrawWall, 1, kWhite, 0, 0, 9, 0xe7ae352eb5a5dc83},
    {"small_grid_translucent", 0, 0, BtnDrawCeiling, 1, 0x80FFFFFF, 0, 0, 9, 0x5f9e008ed0a2f8fa},
};

class MapScreenPixels : public CanvasTest, public testing::WithParamInterface<FrameCase> {
 protected:
  // Every layer of every cell one of: nothing, -1, or one of the pictures, so that cells
  // hold each mix of one, two and three layers.
  static void PaintMixed(int last) {
    Resize(last, last);
    const Handle pictures[] = {
        Pattern(64, 64, 1, Opaque),  Pattern(64, 64, 2, Translucent), Pattern(4, 4, 3, Opaque),
        Pattern(30, 17, 4, Holed),   Indexed(16, 16),                 Pattern(23, 23, 6, Opaque),
        Pattern(1, 1, 7, Opaque),    Pattern(64, 64, 8, Holed),       Pattern(100, 40, 9, Opaque),
    };
    array_redim(TextureList, 0, 8);
    for (int i = 0; i <= 8; ++i) TextureList(i) = {pictures[i], "TEXTURES\\t.png"};
    for (int r = 0; r <= last; ++r)
      for (int c = 0; c <= last; ++c) {
        const uint32_t v = Mix(uint32_t(c * 1000 + r));
        Grid2<int32_t>* grids[3] = {&WallGrid, &CeilingGrid, &FloorGrid};
        for (int layer = 0; layer < 3; ++layer) {
          const uint32_t pick = (v >> (layer * 8)) % 16;
          int32_t value = 0;
          if (pick == 0) value = -1;
          if (pick >= 6) value = pictures[pick % 9];
          (*grids[layer])(c, r) = value;
        }
        CellKindGrid(c, r) = static_cast<int32_t>(CellKind(c, r));
      }
  }
};

TEST_P(MapScreenPixels, FrameIsUnchanged) {
  const FrameCase& c = GetParam();
  PaintMixed(c.last);
  LayersMode = c.mode;
  SpaceHeld = c.space;
  Latch(c.button);
  ShowGrid = c.show_grid;
  GridColor = c.grid;
  ViewLeft = c.view_left;
  ViewTop = c.view_top;
  MapScreen();
  const uint64_t digest = PixelDigest(display_get());
  EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
}

INSTANTIATE_TEST_SUITE_P(Frames, MapScreenPixels, testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture that is gone still raises its error under an opaque top layer, once per cell.
TEST_F(CanvasTest, AMissingPictureUnderAnOpaqueOneIsStillReported) {
  const Handle gone = Solid(0xFF102030);
  image_free(gone);
  WallGrid(2, 3) = Solid(0xFF804020);
  FloorGrid(2, 3) = gone;
  error_log_clear();
  MapScreen();
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, 258);
  EXPECT_EQ(CellCentre(2, 3), 0xFF804020u);
}

}  // namespace
