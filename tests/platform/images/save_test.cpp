// The image-file writer: PNG and BMP round trips, rectangles, and never replacing a file.
#include <cstring>

#include "tests/platform/image_fixture.h"
#include "support/temp_folder.h"

namespace {

// Reads four bytes starting at `at` as a big-endian unsigned value, the byte order PNG uses for
// chunk lengths and CRCs; the caller must keep `at + 3` inside the string.
uint32_t be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

// Computes the CRC-32 that PNG stores, one bit at a time: it starts from all ones, works through
// the n bytes from `at` with the reflected polynomial 0xEDB88320, and inverts the result.
uint32_t crc_bitwise(const std::string& b, size_t at, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = at; i < at + n; ++i) {
    c ^= uint8_t(b[i]);
    // `0u - (c & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for set bits, with no branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// One chunk as found in the file: its four-letter type, its data length, and whether its stored
// CRC matches the one computed over its type and data.
struct Chunk {
  std::string type;
  uint32_t length;
  bool crc_ok;
};

// Walks the chunks after the 8-byte signature; each takes 12 + len bytes (length, type, data,
// CRC). It stops at the first chunk that would run past the end, so a cut file yields fewer chunks
// rather than reads out of range. For example, IHDR, with 13 data bytes, runs from byte 8 to byte
// 32, and the next chunk starts at 33.
std::vector<Chunk> png_chunks(const std::string& file) {
  std::vector<Chunk> chunks;
  size_t at = 8;
  while (at + 12 <= file.size()) {
    uint32_t len = be32(file, at);
    if (at + 12 + len > file.size()) break;
    chunks.push_back({file.substr(at + 4, 4), len,
                      crc_bitwise(file, at + 4, len + 4) == be32(file, at + 8 + len)});
    at += 12 + len;
  }
  return chunks;
}

}  // namespace

class ImageSave : public TempFolder {
 protected:
  // The temporary folder is set up first, then the image store is emptied, so no test sees handles
  // left by an earlier one.
  void SetUp() override {
    TempFolder::SetUp();
    images_reset();
  }
  // Index i gets an opaque colour from i times a large odd constant, wrapping in unsigned
  // arithmetic; the shift by 8 keeps the colour within 24 bits, and neighbours differ, so a
  // shifted or swapped pixel shows. With alpha, only the middle pixel is half transparent (index
  // 388 for 37 x 21).
  static Handle picture(int w, int h, bool with_alpha) {
    Handle img = image_new(w, h);
    uint32_t* p = image_pixels(img);
    for (int i = 0; i < w * h; ++i) p[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    if (with_alpha) p[w * h / 2] = 0x7F123456;
    return img;
  }
  // Checks b's size first, then that every pixel of b equals the w x h window of a whose corner is
  // at ax, ay; the first mismatch ends the test.
  static void expect_same(Handle a, int ax, int ay, Handle b, int w, int h) {
    ASSERT_EQ(image_width(b), w);
    ASSERT_EQ(image_height(b), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(pixel_get(b, x, y), pixel_get(a, ax + x, ay + y)) << x << "," << y;
  }
};

TEST_F(ImageSave, PngRoundTripRgbAndRgbaInOneDataChunk) {
  for (bool alpha : {false, true}) {
    Handle img = picture(37, 21, alpha);
    std::string name = alpha ? "rgba.PNG" : "rgb.png";
    // -1 is success here; the later tests show 1 for an existing file and 0 for a failure.
    ASSERT_EQ(image_save(name, img, 0, 0, 37, 21), -1);  // far corner = size: the whole image
    std::string file = read_file(name);
    // 33 bytes are the signature plus a complete IHDR chunk; bytes 24 and 25 are IHDR's bit depth
    // and colour type (8 signature + 4 length + 4 type + 4 width + 4 height).
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(uint8_t(file[24]), 8);               // bits a channel
    EXPECT_EQ(uint8_t(file[25]), alpha ? 6 : 2);  // RGBA or RGB
    std::vector<Chunk> chunks = png_chunks(file);
    // Exactly three chunks: all pixel data sits in one IDAT, and there are no other chunks.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const Chunk& c : chunks) EXPECT_TRUE(c.crc_ok) << c.type;
    Handle back = image_load(name);
    ASSERT_LT(back, -1) << name;
    expect_same(img, 0, 0, back, 37, 21);
  }
  EXPECT_EQ(error_log().size(), 0u);
}

TEST_F(ImageSave, RectanglesInAnyOrderAndTileCorners) {
  Handle img = picture(10, 8, true);
  // Corners come in either order and both are inclusive: 6,5 and 2,1 cover columns 2 to 6 and rows
  // 1 to 5, which is 5 x 5.
  ASSERT_EQ(image_save("part.png", img, 6, 5, 2, 1), -1);
  expect_same(img, 2, 1, image_load("part.png"), 5, 5);
  ASSERT_EQ(image_save("tile.png", img, 0, 0, 9, 7), -1);  // last column and row
  expect_same(img, 0, 0, image_load("tile.png"), 10, 8);
  ASSERT_EQ(image_save("clip.png", img, 8, 6, 20, 20), -1);  // the rest is cut off
  expect_same(img, 8, 6, image_load("clip.png"), 2, 2);
  // A rectangle that starts past the last column gives 0 and creates no file.
  EXPECT_EQ(image_save("outside.png", img, 11, 0, 20, 3), 0);
  EXPECT_FALSE(file_exists("outside.png"));
}

TEST_F(ImageSave, NeverReplacesAnExistingFile) {
  Handle img = picture(4, 4, false);
  write_file("Rotated_texture 0.PNG", "keep me");
  EXPECT_EQ(image_save("Rotated_texture 0.PNG", img, 0, 0, 4, 4), 1);
  EXPECT_EQ(image_save("rotated_TEXTURE 0.png", img, 0, 0, 4, 4), 1);  // names match in any case
  EXPECT_EQ(read_file("Rotated_texture 0.PNG"), "keep me");
  ASSERT_EQ(image_save("new.png", img, 0, 0, 4, 4), -1);
  // The second save of new.png is refused even with a different rectangle, so the file keeps its
  // first 4 x 4 pixels.
  EXPECT_EQ(image_save("new.png", img, 0, 0, 1, 1), 1);
  expect_same(img, 0, 0, image_load("new.png"), 4, 4);
}

TEST_F(ImageSave, FailuresGiveZeroAndWriteNothing) {
  Handle img = picture(4, 4, false);
  EXPECT_EQ(image_save("nofolder/a.png", img, 0, 0, 3, 3), 0);
  EXPECT_EQ(image_save("picture.jpg", img, 0, 0, 3, 3), 0);
  EXPECT_FALSE(file_exists("picture.jpg"));
  std::filesystem::create_directory("dir.png");
  EXPECT_EQ(image_save("dir.png", img, 0, 0, 3, 3), 0);
  // None of the failures above logs an error; only the bad handle below does.
  EXPECT_EQ(error_log().size(), 0u);
  EXPECT_EQ(image_save("x.png", -1, 0, 0, 3, 3), 0);
  EXPECT_EQ(error_last(), ERR_INVALID_HANDLE);
  EXPECT_FALSE(file_exists("x.png"));
}

TEST_F(ImageSave, BmpRoundTripOpaqueAndTranslucent) {
  for (bool alpha : {false, true}) {
    Handle img = picture(13, 7, alpha);  // odd width: padded rows
    std::string name = alpha ? "a.bmp" : "b.BMP";
    ASSERT_EQ(image_save(name, img, 0, 0, 12, 6), -1);
    std::string file = read_file(name);
    EXPECT_EQ(file.substr(0, 2), "BM");
    // Byte 28 is the bits-per-pixel field (14-byte file header, then offset 14 in the info
    // header): 24 without alpha, 32 with it. At 24 bits, a 13-pixel row is 39 bytes, padded to 40.
    EXPECT_EQ(uint8_t(file[28]), alpha ? 32 : 24);
    Handle back = image_load(name);
    ASSERT_LT(back, -1);
    expect_same(img, 0, 0, back, 13, 7);
  }
  // "b.bmp" matches the "b.BMP" written in the loop, since names compare in any case.
  EXPECT_EQ(image_save("b.bmp", image_new(2, 2), 0, 0, 1, 1), 1);
}

TEST_F(ImageSave, PaletteImagesAreWrittenThroughTheirPalette) {
  Handle pal = image_new(3, 1, IMAGE_256);
  image_pixels(pal)[0] = 1;
  image_pixels(pal)[1] = 2;
  image_pixels(pal)[2] = 0;
  // Index 0 becomes the transparent one, so it reads back as 0 after the round trip.
  image_clear_color(0, pal);
  // The row 0,0 to 2,0 is the whole 3 x 1 image, written as 32-bit colours looked up in the
  // default palette.
  ASSERT_EQ(image_save("pal.png", pal, 0, 0, 2, 0), -1);
  Handle back = image_load("pal.png");
  EXPECT_EQ(pixel_get(back, 0, 0), 0xFF0000AAu);
  EXPECT_EQ(pixel_get(back, 1, 0), 0xFF00AA00u);
  EXPECT_EQ(pixel_get(back, 2, 0), 0u);
}
