// Image handles, pages and the screen, copies, transparency and loading.
#include <functional>
#include <set>

#include "tests/platform/image_fixture.h"
#include "support/temp_folder.h"

// The fixture supplies the helpers numbered, coded, px and filled used below.
class Images : public ImageTest {};

TEST_F(Images, NewImageStartsTransparentWithWhiteOnBlackAndTheLargeFont) {
  Handle img = image_new(3, 2);
  ASSERT_LT(img, -1);
  EXPECT_EQ(image_width(img), 3);
  EXPECT_EQ(image_height(img), 2);
  // A 32-bit image has 4-byte pixels, all zero, which means transparent black.
  EXPECT_EQ(image_pixel_size(img), 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image_pixels(img)[i], 0u);
  const Image* s = image_get(img);
  EXPECT_EQ(s->foreground, 0xFFFFFFFFu);
  EXPECT_EQ(s->background, 0xFF000000u);
  EXPECT_EQ(s->font, 16);
  EXPECT_EQ(s->print_mode, 1);

  Handle pal = image_new(2, 2, IMAGE_256);
  // A palette image has 1-byte pixels holding indices; -1 as transparent_index means no index is
  // transparent.
  EXPECT_EQ(image_pixel_size(pal), 1);
  EXPECT_EQ(pixel_get(pal, 0, 0), 0xFF000000u);  // index 0 of the default palette
  EXPECT_EQ(image_get(pal)->palette[15], 0xFFFFFFFFu);
  EXPECT_EQ(image_get(pal)->transparent_index, -1);
}

TEST_F(Images, ImpossibleSizesGiveMinusOne) {
  EXPECT_EQ(image_new(0, 10), -1);
  EXPECT_EQ(image_new(10, -1), -1);
  EXPECT_EQ(image_new(1 << 20, 1 << 20), -1);
  // Sizes that are impossible or too large give -1 without setting an error.
  EXPECT_EQ(error_last(), 0);
}

TEST_F(Images, HandlesAreDistinctAndExactInFloat) {
  std::set<Handle> seen;
  Handle h = 0;
  for (int i = 0; i < 300; ++i) {
    h = image_new(1, 1);
    EXPECT_LT(h, -1);
    // 8388608 is 2^23, so every handle is exactly representable in a float; the cast round trip
    // checks this.
    EXPECT_GE(h, -8388608);
    EXPECT_EQ(static_cast<Handle>(static_cast<float>(h)), h);
    EXPECT_TRUE(seen.insert(h).second);
    // Every third handle is freed, and the set still sees no repeat, so a freed number is not
    // reused at once.
    if (i % 3 == 0) image_free(h);  // a freed number is not given out again at once
  }
  // Hardware copies take numbers from their own range, from HARDWARE_FIRST down to HARDWARE_LAST,
  // which also survive a float round trip.
  Handle hw = image_copy(h, IMAGE_HARDWARE);  // the last one, still alive
  EXPECT_LE(hw, HARDWARE_FIRST);
  EXPECT_GE(hw, HARDWARE_LAST);
  EXPECT_EQ(static_cast<Handle>(static_cast<float>(hw)), hw);
  EXPECT_EQ(static_cast<Handle>(static_cast<float>(HARDWARE_LAST)), HARDWARE_LAST);
}

// A copy carries the pixels together with the foreground, background, font and print mode.
TEST_F(Images, CopyHasTheSamePixelsAndDrawingState) {
  Handle img = numbered(3, 2);
  dest_set(img);
  color_set(0xFF010203, 0xFF040506);
  image_get(img)->font = 8;
  image_get(img)->print_mode = 2;
  Handle copy = image_copy(img);
  ASSERT_LT(copy, -1);
  EXPECT_NE(copy, img);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(copy, x, y), coded(x, y));
  const Image* c = image_get(copy);
  EXPECT_EQ(c->foreground, 0xFF010203u);
  EXPECT_EQ(c->background, 0xFF040506u);
  EXPECT_EQ(c->font, 8);
  EXPECT_EQ(c->print_mode, 2);
  image_pixels(copy)[0] = 0;  // a copy, not a view
  EXPECT_EQ(px(img, 0, 0), coded(0, 0));
}

TEST_F(Images, CopyOfAPaletteImageIs32BitThroughThePalette) {
  Handle pal = image_new(2, 1, IMAGE_256);
  image_pixels(pal)[1] = 4;
  image_clear_color(0, pal);
  // Both 32-bit and hardware copies get 4-byte pixels through the palette: index 0, cleared as
  // transparent, becomes 0, and index 4 becomes 0xFFAA0000.
  for (int mode : {IMAGE_32, IMAGE_HARDWARE}) {
    Handle copy = image_copy(pal, mode);
    EXPECT_EQ(image_pixel_size(copy), 4);
    EXPECT_EQ(px(copy, 0, 0), 0u);  // the transparent index
    EXPECT_EQ(px(copy, 1, 0), 0xFFAA0000u);
  }
}

TEST_F(Images, HardwareCopyHoldsThePixelsAndItsSize) {
  Handle img = numbered(5, 4);
  Handle hw = image_copy(img, IMAGE_HARDWARE);
  EXPECT_EQ(image_width(hw), 5);
  EXPECT_EQ(image_height(hw), 4);
  EXPECT_EQ(image_get(hw)->mode, IMAGE_HARDWARE);
  EXPECT_EQ(px(hw, 4, 3), coded(4, 3));
  // A hardware copy stays valid after its source is freed.
  image_free(img);
  EXPECT_TRUE(image_valid(hw));
}

TEST_F(Images, BadHandlesRaiseInvalidHandle) {
  Handle img = image_new(2, 2);
  image_free(img);
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"copy of a failed load", [] { EXPECT_EQ(image_copy(-1), 0); }},
      {"copy of a freed image", [img] { EXPECT_EQ(image_copy(img), 0); }},
      {"hardware copy of nothing", [] { EXPECT_EQ(image_copy(-5000, IMAGE_HARDWARE), 0); }},
      {"free of a failed load", [] { image_free(-1); }},
      {"free twice", [img] { image_free(img); }},
      {"free of a page", [] { image_free(0); }},
      {"width of nothing", [] { EXPECT_EQ(image_width(-1), 0); }},
      {"clear colour of nothing", [] { image_clear_color(0, -1); }},
      {"destination of nothing", [] { dest_set(-3); }},
  };
  // The log is cleared before each case, so each bad call must log exactly one error and set
  // ERR_INVALID_HANDLE; calls that return values give 0.
  for (const Case& c : cases) {
    error_log_clear();
    c.call();
    EXPECT_EQ(error_last(), ERR_INVALID_HANDLE) << c.what;
    EXPECT_EQ(error_log().size(), 1u) << c.what;
  }
  EXPECT_FALSE(image_valid(-1));
  EXPECT_EQ(image_pixels(-1), nullptr);
}

TEST_F(Images, ScreenIsPageZeroAndPagesAreMadeOnFirstUse) {
  Handle screen = image_new(40, 30);
  // The image becomes page 0, and the display and the destination both start on page 0.
  screen_set(screen);
  EXPECT_EQ(display_get(), 0);
  EXPECT_EQ(dest_get(), 0);
  EXPECT_EQ(screen_handle(), screen);
  box_fill(0, 0, 1, 1, 0xFFFF0000);  // on page 0, which is the screen image
  EXPECT_EQ(px(screen, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(image_get(0), image_get(screen));

  // Touching page 7 creates it at the screen's size, fully transparent.
  EXPECT_EQ(image_width(7), 40);  // page 7 made now, at the screen's size
  EXPECT_EQ(image_height(7), 30);
  EXPECT_EQ(px(7, 1, 1), 0u);
  page_copy(display_get(), 7);
  EXPECT_EQ(px(7, 1, 1), 0xFFFF0000u);
  // This fills page 0, which is still the destination; copying page 7 onto page 0 then replaces it
  // wholesale, so pixel 2,2 is transparent again.
  box_fill(0, 0, 39, 29, 0xFF00FF00);
  page_copy(7, 0);
  EXPECT_EQ(px(screen, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(px(screen, 2, 2), 0u);
  EXPECT_EQ(error_last(), 0);
}

// Drawing on an image, or setting its drawing state, gives it a new version; reading it,
// drawing from it or copying it elsewhere does not; an image made anew never has an old one.
TEST_F(Images, VersionChangesWithDrawingOnlyAndIsNeverMetAgain) {
  struct Case {
    const char* name;
    void (*act)(Handle image);
    bool changes;
  };
  const Case cases[] = {
      {"box", [](Handle) { box_fill(0, 0, 1, 1, 0xFF00FF00); }, true},
      {"clear", [](Handle) { dest_clear(0xFF123456); }, true},
      {"text", [](Handle) { text_print_at(0, 0, "a"); }, true},
      {"colour", [](Handle) { color_set(0xFF00FF00, 0xFF000000); }, true},
      {"print mode", [](Handle) { print_mode_set(2); }, true},
      {"drawn onto", [](Handle) { image_put(filled(2, 2, 0xFF0000FF), 0, 0); }, true},
      {"read", [](Handle i) { (void)(pixel_get(i, 1, 1) + image_width(i) + text_width("ab")); }, false},
      {"settings read",
       [](Handle) { (void)(font_get() + print_mode_get() + color_foreground_get() + color_background_get()); },
       false},
      {"drawn from", [](Handle i) { image_put(i, 0, 0, image_new(8, 8)); }, false},
      {"copied", [](Handle i) { page_copy(i, 3); }, false},
  };
  // Each case starts from an emptied store and a new screen; filled with true makes the image the
  // destination, as the destination test below shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images_reset();
    screen_set(image_new(8, 8));
    const Handle image = filled(8, 8, 0xFFFF0000, true);
    const uint64_t before = image_version(image);
    EXPECT_NE(before, 0u);
    c.act(image);
    // The version must move exactly when the case says it changes.
    EXPECT_EQ(image_version(image) != before, c.changes);
  }
  images_reset();
  const Handle image = image_new(4, 4);
  const uint64_t version = image_version(image);
  // After a reset, a freed handle's version reads 0, and a new image may get the same handle
  // number, but its version is larger than any seen before.
  images_reset();
  EXPECT_EQ(image_version(image), 0u);
  EXPECT_EQ(image_new(4, 4), image);  // the same handle again, never the same version
  EXPECT_GT(image_version(image), version);
}

// A page that holds an unchanged source's pixels and was not drawn on since is left as it
// is; any drawing on either makes the copy happen again.
TEST_F(Images, PageCopyOfAnUnchangedSourceOntoItsUntouchedCopyIsLeftOut) {
  struct Case {
    const char* name;
    Handle drawn_on;  // -1: neither
    bool copied_again;
  };
  // Page 7 first receives the screen's red; then either nothing, the screen or page 7 is drawn on
  // before the second copy.
  for (const Case c : {Case{"nothing drawn", -1, false}, Case{"source drawn on", 0, true},
                       Case{"copy drawn on", 7, true}}) {
    SCOPED_TRACE(c.name);
    images_reset();
    const Handle screen = image_new(6, 6);
    screen_set(screen);
    box_fill(0, 0, 5, 5, 0xFFFF0000);
    page_copy(0, 7);
    // The destination is switched only to draw the box, then returned to page 0 so the copy below
    // runs as in the untouched case.
    if (c.drawn_on >= 0) {
      dest_set(c.drawn_on);
      box_fill(1, 1, 2, 2, 0xFF00FF00);
      dest_set(0);
    }
    const uint64_t copy = image_version(7);
    page_copy(0, 7);
    // An unchanged version on page 7 means the second copy was skipped.
    EXPECT_EQ(image_version(7) != copy, c.copied_again);
    // Skipped or not, page 7 ends up matching the source; pixel 4,4, outside the drawn box, stays
    // red in every case.
    EXPECT_EQ(px(7, 1, 1), px(screen, 1, 1));
    EXPECT_EQ(px(7, 4, 4), 0xFFFF0000u);
  }
}

TEST_F(Images, FreeingTheDestinationFallsBackToTheDisplayPage) {
  Handle screen = filled(4, 4, 0);
  screen_set(screen);
  Handle img = filled(4, 4, 0, true);
  // Freeing the destination sends later drawing to page 0, the display page, which here is the
  // screen image.
  EXPECT_EQ(dest_get(), img);
  image_free(img);
  EXPECT_EQ(dest_get(), 0);
  box_fill(0, 0, 0, 0, 0xFF0000FF);
  EXPECT_EQ(px(screen, 0, 0), 0xFF0000FFu);
}

TEST_F(Images, FreeingTheScreenImageKeepsPageZero) {
  Handle screen = numbered(4, 4);
  screen_set(screen);
  // The screen's handle becomes invalid, while page 0 keeps its size and pixels.
  image_free(screen);
  EXPECT_FALSE(image_valid(screen));
  ASSERT_TRUE(image_valid(0));
  EXPECT_EQ(pixel_get(0, 3, 2), coded(3, 2));
  EXPECT_EQ(image_width(0), 4);
}

TEST_F(Images, TextScreenIs640By400WithTheLargeFont) {
  // The text screen is 640 x 400, 32-bit, with font 16.
  screen_set_text_mode();
  EXPECT_EQ(image_width(0), 640);
  EXPECT_EQ(image_height(0), 400);
  EXPECT_EQ(image_get(0)->font, 16);
  EXPECT_EQ(image_pixel_size(display_get()), 4);
}

TEST_F(Images, ClearColourMakesMatchingPixelsTransparentOnceAtTheCall) {
  Handle img = image_new(4, 1);
  uint32_t* p = image_pixels(img);
  p[0] = 0xFF000000;
  // Matching compares red, green and blue only and ignores alpha; it changes existing pixels once,
  // at the call.
  p[1] = 0x80000000;  // same red, green and blue, other alpha: cleared too
  p[2] = 0xFF000001;
  p[3] = 0xFFFFFFFF;
  image_clear_color(0xFF000000, img);
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[1], 0u);
  EXPECT_EQ(p[2], 0xFF000001u);
  EXPECT_EQ(p[3], 0xFFFFFFFFu);
  dest_set(img);
  pixel_set(3, 0, 0xFF000000);  // later drawing is not affected
  EXPECT_EQ(p[3], 0xFF000000u);

  Handle pal = image_new(1, 1, IMAGE_256);
  // For a palette image, the colour is turned into the index that becomes transparent: white is
  // 255 here.
  image_clear_color(0xFFFFFFFF, pal);  // white of a palette image: its index 255
  EXPECT_EQ(image_get(pal)->transparent_index, 255);
}

TEST_F(Images, SetAlphaChangesOpaquePixelsInTheRange) {
  Handle img = image_new(4, 1);
  uint32_t* p = image_pixels(img);
  p[0] = 0xFFC8C8C8;
  p[1] = 0xFFFFFFFF;
  p[2] = 0xFFC7FFFF;
  p[3] = 0x80FFFFFF;
  // Read from the results: pixels that are fully opaque, with red, green and blue each from 200 to
  // 255, take alpha 0. Red 0xC7 (199) is below the range, and the half-transparent pixel is left
  // alone.
  image_set_alpha(0, 200, 200, 200, 255, 255, 255, img);
  EXPECT_EQ(p[0], 0x00C8C8C8u);
  EXPECT_EQ(p[1], 0x00FFFFFFu);
  EXPECT_EQ(p[2], 0xFFC7FFFFu);
  EXPECT_EQ(p[3], 0x80FFFFFFu);
}

TEST_F(Images, PixelGetReadsThroughThePaletteAndZeroOutside) {
  Handle pal = image_new(2, 1, IMAGE_256);
  image_pixels(pal)[1] = 3;
  // A palette entry set with alpha 0xAB still reads back fully opaque.
  palette_color_set(3, 0xAB102030, pal);
  EXPECT_EQ(pixel_get(pal, 1, 0), 0xFF102030u);
  EXPECT_EQ(pixel_get(pal, 2, 0), 0u);
  EXPECT_EQ(pixel_get(pal, -1, 0), 0u);
  error_log_clear();
  // Indices run from 0 to 255, so 256 raises ERR_SUBSCRIPT.
  palette_color_set(256, 0, pal);
  EXPECT_EQ(error_last(), ERR_SUBSCRIPT);
}

class ImageLoad : public TempFolder {
 protected:
  // As in ImageSave, the folder is set up before the store is emptied.
  void SetUp() override {
    TempFolder::SetUp();
    images_reset();
  }
};

TEST_F(ImageLoad, MissingEmptyOrUndecodableGivesMinusOneWithoutError) {
  write_file("empty.png", "");
  write_file("junk.png", "this is not an image at all");
  write_file("short.png", "\x89PNG\r\n\x1a\n");
  std::filesystem::create_directory("folder.png");
  // Covers a missing file, an empty name, an empty file, junk, a bare signature, a folder and a
  // missing folder; each gives -1 and logs nothing.
  for (const char* name : {"missing.png", "", "empty.png", "junk.png", "short.png", "folder.png",
                           "nofolder/x.png"}) {
    EXPECT_EQ(image_load(name), -1) << name;
  }
  EXPECT_EQ(error_log().size(), 0u);
}

TEST_F(ImageLoad, ImpossibleDeclaredSizeIsNotTrusted) {
  // A BMP header claiming 30000 x 30000 pixels over a few bytes of data.
  std::string bmp = "BM";
  // Both lambdas append values to bmp in little-endian order.
  auto le32 = [&](uint32_t v) { for (int s = 0; s < 32; s += 8) bmp += char(v >> s); };
  auto le16 = [&](uint32_t v) { bmp += char(v); bmp += char(v >> 8); };
  // File size 70, pixel offset 54, info header 40 bytes, 30000 x 30000 at 24 bits with 1 plane;
  // the 16 data bytes cannot hold the 2.7 billion bytes this declares.
  le32(70); le32(0); le32(54); le32(40); le32(30000); le32(30000);
  le16(1); le16(24); le32(0); le32(0); le32(0); le32(0); le32(0); le32(0);
  bmp += std::string(16, '\x7f');
  write_file("huge.bmp", bmp);
  EXPECT_EQ(image_load("huge.bmp"), -1);
}

TEST_F(ImageLoad, LoadsThroughCaseInsensitiveNames) {
  Handle img = numbered(3, 2);
  std::filesystem::create_directory("Textures");
  ASSERT_EQ(image_save("Textures/Stone.png", img, 0, 0, 3, 2), -1);
  // The name differs in case and uses a backslash, yet it still finds the file saved as
  // Textures/Stone.png.
  Handle back = image_load("TEXTURES\\stone.PNG");
  ASSERT_LT(back, -1);
  EXPECT_EQ(image_width(back), 3);
  EXPECT_EQ(px(back, 2, 1), coded(2, 1));
}
