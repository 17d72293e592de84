// Image copies pinned by a digest of the whole destination: scaled up and down, mirrored,
// clipped on every side, source rectangles reaching outside the source, opaque, translucent
// and holed sources, 256-colour sources and destinations, and a copy onto itself. Any
// faster copying route must leave every one of these destinations as it is.
#include <cstdint>
#include <string>

#include "tests/platform/image_fixture.h"
#include "support/pixel_digest.h"

namespace {

// Itself means the destination is also the source; the case's w and h are then unused.
enum Source { Opaque, Translucent, Holed, Indexed, Itself };

// Values come from Mix over the pixel index plus 11, so every run builds the same picture. Opaque
// forces alpha 255, Translucent keeps Mix's alpha, and Holed sets alpha 0 on every pixel whose
// index leaves remainder 1 by 5. Indexed keeps only 0..31 as palette indices.
Handle MakeSource(Source kind, int w, int h) {
  const Handle image = image_new(w, h, kind == Indexed ? IMAGE_256 : IMAGE_32);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < w * h; ++i) {
    const uint32_t v = Mix(uint32_t(i) + 11);
    p[i] = kind == Translucent ? v : (v | 0xFF000000u);
    if (kind == Holed && i % 5 == 1) p[i] = v & 0x00FFFFFF;
    if (kind == Indexed) p[i] = v & 31;
  }
  // All 256 palette entries are set opaque, and index 7 is then made the transparent index, so
  // indexed sources have holes too.
  if (kind == Indexed) {
    for (int i = 0; i < 256; ++i) palette_color_set(i, Mix(uint32_t(i) * 3) | 0xFF000000u, image);
    image_clear_color(7, image);
  }
  return image;
}

// 48 by 40: colours of every alpha, or palette indices.
Handle MakeDestination(bool indexed) {
  // An offset of 99 keeps the destination's values apart from any source's. A colour destination
  // holds every alpha; an indexed one keeps the low 8 bits as indices.
  const Handle image = image_new(48, 40, indexed ? IMAGE_256 : IMAGE_32);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < 48 * 40; ++i) {
    const uint32_t v = Mix(uint32_t(i) + 99);
    p[i] = indexed ? v & 255 : v;
  }
  return image;
}

enum Call { Scaled, Part, At, All, AllPart };

struct PutCase {
  const char* name;
  Source source;
  int w, h;  // the source's size
  bool indexed_destination;
  Call call;
  // Unused trailing entries stay zero, and All uses none of them.
  double a[8];  // the call's coordinates: source rectangle first for Part and AllPart
  uint64_t digest;
};

const PutCase kPuts[] = {
    {"down_64_to_23", Opaque, 64, 64, false, Scaled, {5, 6, 27, 28}, 0xa5a6a8d43ee57cd8},
    {"down_translucent", Translucent, 64, 64, false, Scaled, {5, 6, 27, 28}, 0xa17e6d22c4570055},
    {"down_holed", Holed, 64, 64, false, Scaled, {5, 6, 27, 28}, 0x399c652321e1300},
    {"up_4_to_23", Opaque, 4, 4, false, Scaled, {1, 2, 23, 24}, 0xc5899f618d861508},
    {"up_translucent_uneven", Translucent, 5, 3, false, Scaled, {3, 1, 40, 33}, 0xe20acee386f9c501},
    {"one_pixel_stretched", Opaque, 1, 1, false, Scaled, {10, 10, 30, 20}, 0x21a3725f3da420b0},
    {"same_size_contiguous", Opaque, 23, 23, false, Scaled, {2, 3, 24, 25}, 0x84122e6252b31bbd},
    {"same_size_translucent", Translucent, 23, 23, false, Scaled, {2, 3, 24, 25},
     0xe6efa1f7b4092fd},
    {"mirrored_x", Opaque, 17, 9, false, Scaled, {30, 4, 6, 20}, 0x829b23f57cd90ab9},
    {"mirrored_y", Holed, 17, 9, false, Scaled, {6, 30, 30, 4}, 0x755f525832e1ff76},
    {"mirrored_both", Translucent, 17, 9, false, Scaled, {30, 30, 6, 4}, 0xe3af46c557b9dd71},
    {"mirrored_same_size", Opaque, 12, 12, false, Scaled, {20, 5, 9, 16}, 0xcbddf44809903ea},
    {"clipped_left_top", Opaque, 64, 64, false, Scaled, {-10, -7, 12, 15}, 0x29d4a84a4f3eaf20},
    {"clipped_right_bottom", Translucent, 64, 64, false, Scaled, {35, 28, 57, 50},
     0x6655787895e7f297},
    {"clipped_all_round", Holed, 30, 20, false, Scaled, {-5, -9, 60, 51}, 0x37e8b77f8acc6ef1},
    {"clipped_mirrored", Opaque, 30, 20, false, Scaled, {60, -9, -5, 51}, 0x96f7cd5fe2f783d6},
    {"wholly_outside", Opaque, 8, 8, false, Scaled, {50, 2, 70, 20}, 0x9903eb201802914a},
    {"half_pixel_corners", Opaque, 9, 9, false, Scaled, {2.5, 3.5, 20.5, 19.5}, 0x956762ecba782ddb},
    {"at_a_point", Translucent, 20, 12, false, At, {30.5, 33}, 0x25cb9c77dd3d4cf},
    {"at_a_point_clipped", Opaque, 20, 12, false, At, {-4, -3}, 0x9ad2ad8fd5203fcf},
    {"part_inside", Opaque, 32, 32, false, Part, {4, 5, 20, 11, 2, 2, 40, 30}, 0xfa379e1ec3df01f},
    {"part_reaching_outside", Opaque, 16, 16, false, Part, {-4, -2, 20, 18, 1, 1, 45, 37},
     0x3c1da5fb023486f8},
    {"part_outside_translucent", Translucent, 16, 16, false, Part, {10, 12, 25, 30, 0, 0, 30, 30},
     0x8d848a1b1cfce715},
    {"part_mirrored_source", Holed, 16, 16, false, Part, {15, 0, 0, 15, 3, 3, 27, 27},
     0x19cf47d0847b8856},
    {"part_same_size_outside", Opaque, 16, 16, false, Part, {-3, -3, 12, 12, 5, 5, 20, 20},
     0x19b14ab9a9cef7a4},
    {"whole_destination", Translucent, 20, 30, false, All, {}, 0x9109a7b01d66b103},
    {"whole_destination_part", Holed, 20, 30, false, AllPart, {3, 4, 12, 9}, 0xb336b09804ae0570},
    {"indexed_into_colour", Indexed, 16, 16, false, Scaled, {3, 3, 29, 30}, 0xcb347e752c194ac2},
    {"indexed_into_colour_mirrored", Indexed, 16, 16, false, Scaled, {29, 3, 3, 30},
     0x13de34c53bca38a1},
    {"indexed_into_indexed", Indexed, 16, 16, true, Scaled, {3, 3, 29, 30}, 0x7f149ef3c9440deb},
    {"indexed_into_indexed_clipped", Indexed, 16, 16, true, Part, {-2, 0, 20, 15, -6, 30, 40, 2},
     0x99432e4582ebdf01},
    {"colour_into_indexed", Translucent, 16, 16, true, Scaled, {3, 3, 29, 30}, 0x0e718f315cb1ed49},
    {"onto_itself_scaled", Itself, 0, 0, false, Part, {0, 0, 47, 39, 10, 5, 30, 25},
     0x3bdfaed24e1730e7},
    {"onto_itself_shifted", Itself, 0, 0, false, Part, {0, 0, 20, 20, 3, 2, 23, 22},
     0x7137fc74ffc9db40},
};

// Parameterised by PutCase, so each entry of kPuts runs as its own test.
class ImagePutPixels : public ImageTest, public testing::WithParamInterface<PutCase> {};

// Also with the source's opacity already asked for, which lets an opaque one be copied
// straight.
TEST_P(ImagePutPixels, DestinationIsUnchanged) {
  const PutCase& c = GetParam();
  // Each case runs twice on freshly built images, the second time after image_opaque has been
  // asked of the source (the destination itself for Itself). Both runs must give the same digest,
  // so whatever route a known opacity selects must match the general one.
  for (bool asked : {false, true}) {
    const Handle dst = MakeDestination(c.indexed_destination);
    const Handle src = c.source == Itself ? dst : MakeSource(c.source, c.w, c.h);
    if (asked) image_opaque(src);
    const double* a = c.a;
    if (c.call == Scaled) image_put_scaled(src, a[0], a[1], a[2], a[3], dst);
    if (c.call == Part) image_put_part(src, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], dst);
    if (c.call == At) image_put(src, a[0], a[1], dst);
    if (c.call == All) image_put_all(src, dst);
    if (c.call == AllPart) image_put_all_part(src, a[0], a[1], a[2], a[3], dst);
    const uint64_t digest = PixelDigest(dst);
    // The digest is printed in hex so a changed value can be read straight off the failure.
    EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest << (asked ? " asked" : "");
  }
}

// Each test instance is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Puts, ImagePutPixels, testing::ValuesIn(kPuts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- image_opaque

class ImageOpaque : public ImageTest {};

TEST_F(ImageOpaque, EveryPixelMustBeOpaque) {
  EXPECT_TRUE(image_opaque(MakeSource(Opaque, 9, 7)));
  EXPECT_FALSE(image_opaque(MakeSource(Holed, 9, 7)));
  const Handle almost = MakeSource(Opaque, 9, 7);
  // Pixel 62 is the last of the 9 * 7 = 63; clearing bit 24 drops its alpha from 255 to 254.
  image_pixels(almost)[62] &= 0xFEFFFFFF;  // the last pixel at alpha 254
  EXPECT_FALSE(image_opaque(almost));
  // 256 colours: opaque unless a pixel holds the transparent index.
  const Handle indexed = MakeSource(Indexed, 16, 16);  // uses indices 0 .. 31, 7 transparent
  EXPECT_FALSE(image_opaque(indexed));
  // With the transparent index moved to 200, which no pixel holds, the image becomes opaque.
  image_clear_color(200, indexed);
  EXPECT_TRUE(image_opaque(indexed));
}

TEST_F(ImageOpaque, NoImageIsNotOpaqueAndRaisesNothing) {
  // Negative handles name no image: the answer is false and error_last stays 0.
  EXPECT_FALSE(image_opaque(-5));
  EXPECT_FALSE(image_opaque(-1));
  EXPECT_EQ(error_last(), 0);
}

TEST_F(ImageOpaque, DrawingOnTheImageIsSeen) {
  const Handle image = MakeSource(Opaque, 8, 8);
  ASSERT_TRUE(image_opaque(image));
  dest_set(image);
  // Each of the next three steps leaves every pixel opaque, and image_opaque must still say so
  // after it.
  box_fill(2, 2, 3, 3, 0x00000000);  // alpha 0 draws nothing
  EXPECT_TRUE(image_opaque(image));
  pixel_set(5, 5, 0x80FF0000);  // blended: the result is opaque still
  EXPECT_TRUE(image_opaque(image));
  const Handle holed = MakeSource(Holed, 4, 4);
  image_put_all(holed, image);  // its holes draw nothing
  EXPECT_TRUE(image_opaque(image));
  image_set_alpha(0, 0, 0, 0, 255, 255, 255, image);  // every opaque pixel made transparent
  EXPECT_FALSE(image_opaque(image));
  // Drawn from after that, it is blended, not copied.
  const Handle under = filled(8, 8, 0xFF102030);
  // An image that still counted as opaque would be copied straight, putting its transparent pixels
  // over under; blending instead leaves under's colour at (3, 3).
  image_put(image, 0, 0, under);
  EXPECT_EQ(px(under, 3, 3), 0xFF102030u);
}

}  // namespace
