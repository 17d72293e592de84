// Icon files: every frame kind, the frame count query, the messages and the two ways a
// bad file ends the program, the listing of all frames, and the shipped icons.
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "editor_model/open_refused.h"
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/model/icon_loader.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

// ------------------------------------------------------------------ fixture bytes

void put16(std::string& s, uint32_t v) {
  // Low byte first: put16(s, 0x1234) appends 0x34, then 0x12.
  s += char(v & 0xFF);
  s += char(v >> 8 & 0xFF);
}
// The low half goes first, so 0x11223344 is written as 44 33 22 11.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// Big-endian, as PNG lengths, sizes and checksums are stored.
void put32be(std::string& s, uint32_t v) {
  s += char(v >> 24);
  s += char(v >> 16 & 0xFF);
  s += char(v >> 8 & 0xFF);
  s += char(v & 0xFF);
}

// One frame's 16-byte directory entry together with the bytes the entry points at.
struct Frame {
  int width, height;  // directory bytes (0 stands for 256)
  int colorCount;
  int bpp;
  std::string data;
  // Directory overrides for damaged files; -1 keeps the true value.
  int64_t offset = -1;
  int64_t size = -1;
};

// Builds the header (reserved, type, count), then a 16-byte entry per frame, then each frame's
// bytes in order. Data starts after the directory: with three frames the first offset is 6 + 48 =
// 54. Cases pass type 2 or reserved 1 to build files the loader must refuse.
std::string IconFile(const std::vector<Frame>& frames, int reserved = 0, int type = 1) {
  std::string head, body;
  put16(head, uint32_t(reserved));
  put16(head, uint32_t(type));
  put16(head, uint32_t(frames.size()));
  uint32_t offset = uint32_t(6 + 16 * frames.size());
  for (const Frame& f : frames) {
    head += char(f.width);
    head += char(f.height);
    head += char(f.colorCount);
    head += char(0);
    // Colour planes is 1; the byte before it is the entry's reserved byte.
    put16(head, 1);
    put16(head, uint32_t(f.bpp));
    // An override writes a false size or offset, but the running offset still advances by the true
    // size, so later frames keep their places.
    put32(head, f.size >= 0 ? uint32_t(f.size) : uint32_t(f.data.size()));
    put32(head, f.offset >= 0 ? uint32_t(f.offset) : offset);
    offset += uint32_t(f.data.size());
    body += f.data;
  }
  return head + body;
}

// A 40-byte info header. The height is written doubled, because an icon bitmap stacks the colour
// image and the AND mask. The six trailing fields are left at zero.
std::string BitmapHeader(int w, int h, int bpp) {
  std::string s;
  put32(s, 40);
  put32(s, uint32_t(w));
  put32(s, uint32_t(h * 2));
  put16(s, 1);
  put16(s, uint32_t(bpp));
  for (int i = 0; i < 6; ++i) put32(s, 0);
  return s;
}

// Stored pixel values, the bottom row first, each row padded to 4 bytes; a palette of
// `paletteSize` entries and an AND mask follow the icon layout.
std::string BitmapData(int w, int h, int bpp, const std::vector<uint32_t>& palette,
                       const std::vector<std::vector<uint32_t>>& storedRows) {
  std::string s = BitmapHeader(w, h, bpp);
  for (uint32_t c : palette) put32(s, c);
  // Each row is rounded up to a whole number of 32-bit words. Width 5 at depth 4 is 20 bits,
  // giving (20 + 31) / 32 * 4 = 4 bytes. Width 10 at depth 8 is 80 bits, giving 12 bytes.
  size_t rowBytes = size_t((w * bpp + 31) / 32 * 4);
  for (const std::vector<uint32_t>& values : storedRows) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < w; ++x) {
      uint32_t v = values[size_t(x)];
      switch (bpp) {
        // The leftmost pixel takes the byte's top bit.
        case 1: if (v) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8))); break;
        // An even column fills the high nibble and an odd column the low one.
        case 4: row[size_t(x / 2)] = char(row[size_t(x / 2)] | (x % 2 ? v : v << 4)); break;
        case 8: row[size_t(x)] = char(v); break;
        // Stored blue, green, red: the low byte of the ARGB value comes first.
        case 24:
          row[size_t(x) * 3] = char(v & 0xFF);
          row[size_t(x) * 3 + 1] = char(v >> 8 & 0xFF);
          row[size_t(x) * 3 + 2] = char(v >> 16 & 0xFF);
          break;
        // Any other depth, in practice 32, is written as four bytes low first, so alpha lands
        // last.
        default:
          for (int b = 0; b < 4; ++b) row[size_t(x) * 4 + size_t(b)] = char(v >> (8 * b) & 0xFF);
      }
    }
    s += row;
  }
  // The AND mask holds one bit per pixel with rows padded to 4 bytes, all zero. Width 5 by 3 rows
  // gives 4 * 3 = 12 bytes.
  s += std::string(size_t((w + 31) / 32 * 4 * h), '\0');
  return s;
}

// Stored value of pixel (x, stored row r): a pattern unique enough to catch misplaced pixels.
uint32_t Pattern(int x, int r, uint32_t modulo) { return uint32_t(x * 7 + r * 3 + 1) % modulo; }

// Rows are indexed by stored row, so rows[0] is the image's bottom row. The tests look for stored
// row r at image row h - 1 - r.
std::vector<std::vector<uint32_t>> PatternRows(int w, int h, uint32_t modulo) {
  std::vector<std::vector<uint32_t>> rows(size_t(h), std::vector<uint32_t>(size_t(w), 0));
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) rows[size_t(r)][size_t(x)] = Pattern(x, r, modulo);
  return rows;
}

// Entry i repeats i * (255 / (n - 1)) in each of the three colour bytes: step 17 for 16 entries,
// so entry 15 is 0xFFFFFF. The index also goes into the top byte, so tests compare colours masked
// with 0xFFFFFF. Callers pass n of at least 2.
std::vector<uint32_t> GreyPalette(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(uint32_t(i * 0x010101 * (255 / (n - 1))) | uint32_t(i) << 24);
  return p;
}

// A PNG written by hand (stored deflate blocks), so the fixtures need nothing but bytes.
uint32_t Crc(const std::string& bytes) {
  // CRC-32 with the reflected polynomial 0xEDB88320, the checksum PNG requires on each chunk.
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Writes the length of the data alone, then the type and data, then the CRC taken over type and
// data together.
void Chunk(std::string& png, const char* type, const std::string& data) {
  put32be(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put32be(png, Crc(body));
}

// An RGBA PNG of w by h pixels whose pixel (x, y) is `colour(x, y)` (ARGB).
std::string Png(int w, int h, uint32_t (*colour)(int, int), bool withEnd = true) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // Each scanline starts with filter byte 0 (none). The ARGB value is then written as R, G, B,
    // A, moving alpha to the end.
    raw += char(0);
    for (int x = 0; x < w; ++x) {
      uint32_t c = colour(x, y);
      raw += char(c >> 16 & 0xFF);
      raw += char(c >> 8 & 0xFF);
      raw += char(c & 0xFF);
      raw += char(c >> 24);
    }
  }
  // zlib header 0x78 0x01, then stored deflate blocks of at most 65535 bytes. Each block has a
  // final-flag byte, LEN and its ones' complement NLEN. A 48 by 40 image is 40 * 193 = 7720 raw
  // bytes, so one block.
  std::string z = "\x78\x01";
  // The `at == 0` test makes an empty image still write one final empty block.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n >= raw.size();
    z += char(last ? 1 : 0);
    put16(z, uint32_t(n));
    put16(z, uint32_t(~n & 0xFFFF));
    z += raw.substr(at, n);
    at += n;
    if (last) break;
  }
  // Adler-32 of the raw bytes, stored big-endian with the b sum in the high half, as the zlib
  // trailer.
  uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  put32be(z, b << 16 | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32be(ihdr, uint32_t(w));
  put32be(ihdr, uint32_t(h));
  // Bit depth 8 and colour type 6 (RGBA), with compression, filter and interlace all 0.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  // With withEnd false there is no IEND chunk, which lets a case check how the loader treats a
  // cut-off PNG.
  if (withEnd) Chunk(png, "IEND", "");
  return png;
}

// Opaque, with red 5x, green 5y and blue 0x40. For example, (47, 39) is 0xFFEBC340.
uint32_t PngColour(int x, int y) { return 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8 | 0x40; }

// ------------------------------------------------------------------ test folder

class IconLoader : public TempFolder {
 protected:
  void SetUp() override {
    // The listing tests draw onto page 0, so it must exist and be 32-bit.
    TempFolder::SetUp();
    // A 32-bit screen, as the editor has, holds display page 0.
    screen_set(image_new(1024, 768, IMAGE_32));
  }
  void TearDown() override {
    // The loader must close the icon file on every path, including those that throw ProgramEnded.
    EXPECT_EQ(file_number_next(), 1) << "a file stayed open";
    // The loader's temporary PNG file must never outlive a load.
    EXPECT_FALSE(std::filesystem::exists("---png_extr_"));
    TempFolder::TearDown();
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path p(name);
    // Parent folders are made first, so names such as "ico/three.ico" or "user/mine.txt" can be
    // written.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    write_file(name, bytes);
  }
};

// What `text` printed at the text cursor of a fresh destination looks like, against what
// `run` printed on another fresh destination of the same size.
Handle FreshTextDestination() {
  // 1024 by 120 and 32-bit. Making it the destination puts the text cursor at its start, so two
  // fresh destinations print identically.
  Handle image = image_new(1024, 120, IMAGE_32);
  dest_set(image);
  return image;
}

// Compares over a's size; every caller passes two images of the same size.
bool SamePixels(Handle a, Handle b) {
  for (int y = 0; y < image_height(a); ++y)
    for (int x = 0; x < image_width(a); ++x)
      if (pixel_get(a, x, y) != pixel_get(b, x, y)) return false;
  return true;
}

// A reference rendering: the expected message printed on its own fresh destination, for
// pixel-by-pixel comparison with what the loader printed.
Handle Printed(const std::string& text) {
  Handle image = FreshTextDestination();
  text_print(text);
  return image;
}

// ------------------------------------------------------------------ text helpers

TEST(IconBits, ByteToBitsTakesTheLowEightBitsOfTheRoundedValue) {
  struct Case {
    float value;
    const char* bits;
  };
  // 2.5 gives 2 and 3.5 gives 4, so halves round to even. -1 and 256 show that only the low eight
  // bits are kept.
  const Case cases[] = {{5, "00000101"},   {2.5f, "00000010"}, {3.5f, "00000100"}, {256, "00000000"},
                        {-1, "11111111"},  {255, "11111111"}, {128, "10000000"},  {0, "00000000"}};
  for (const Case& c : cases) EXPECT_EQ(ByteToBits(c.value), c.bits) << c.value;
}

TEST(IconBits, BitsToValueWeighsEachCharacterByItsPlace) {
  struct Case {
    const char* bits;
    float value;
  };
  // "1010" is 8 + 2 = 10, and "1x1" is 4 + 1 = 5, so the "x" adds nothing.
  const Case cases[] = {{"1010", 10}, {"0000", 0}, {"", 0}, {"2", 2}, {"11111111", 255}, {"1x1", 5}};
  for (const Case& c : cases) EXPECT_EQ(BitsToValue(c.bits), c.value) << c.bits;
}

// ------------------------------------------------------------------ bitmap frames

TEST_F(IconLoader, OneBitFrameUsesItsPaletteBottomRowFirst) {
  // Palette index 0 is red and index 1 is blue; PatternRows with modulo 2 alternates them.
  const uint32_t red = 0x00FF0000, blue = 0x000000FF;
  std::vector<std::vector<uint32_t>> rows = PatternRows(32, 32, 2);
  Write("one.ico", IconFile({{32, 32, 2, 1, BitmapData(32, 32, 1, {red, blue}, rows)}}));
  Handle image = LOADICO("one.ico", 1);
  // Valid image handles lie below -1, while 0 is the failure value the later cases expect.
  ASSERT_LT(image, -1);
  EXPECT_EQ(image_width(image), 32);
  EXPECT_EQ(image_height(image), 32);
  // A pixel size under 4 bytes marks a palette image.
  EXPECT_LT(image_pixel_size(image), 4);  // a 256-colour image
  for (int r = 0; r < 32; ++r)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(pixel_get(image, x, 31 - r) & 0xFFFFFF, rows[size_t(r)][size_t(x)] ? blue : red)
          << x << "," << r;
  // Loading leaves display page 0 as the destination.
  EXPECT_EQ(dest_get(), 0);
}

TEST_F(IconLoader, PaletteFramesPlaceEveryStoredValue) {
  struct Case {
    int bpp, w, h;
  };
  // Widths whose rows need padding as well as widths whose rows do not.
  const Case cases[] = {{1, 16, 16}, {1, 5, 3},  {4, 16, 16}, {4, 16, 20},
                        {4, 7, 5},   {8, 16, 16}, {8, 10, 6},  {8, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.bpp) + ", " + std::to_string(c.w) + " by " + std::to_string(c.h));
    int entries = 1 << c.bpp;
    std::vector<uint32_t> palette = GreyPalette(entries);
    std::vector<std::vector<uint32_t>> rows = PatternRows(c.w, c.h, uint32_t(entries));
    // The directory's colour-count field is one byte, so 256 colours are written as 0.
    Write("pal.ico", IconFile({{c.w, c.h, entries == 256 ? 0 : entries, c.bpp,
                                BitmapData(c.w, c.h, c.bpp, palette, rows)}}));
    Handle image = LOADICO("pal.ico", 1);
    ASSERT_LT(image, -1);
    ASSERT_EQ(image_width(image), c.w);
    ASSERT_EQ(image_height(image), c.h);
    for (int r = 0; r < c.h; ++r)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(pixel_get(image, x, c.h - 1 - r) & 0xFFFFFF, palette[rows[size_t(r)][size_t(x)]] & 0xFFFFFF)
            << x << "," << r;
    image_free(image);
  }
}

TEST_F(IconLoader, FourBitStoredOrderMatchesTheLayout) {
  // The first stored value is column 0, row 15; the 16th column 15, row 15; the 17th
  // column 0, row 14.
  std::vector<std::vector<uint32_t>> rows(16, std::vector<uint32_t>(16, 0));
  rows[0][0] = 1;
  rows[0][15] = 2;
  rows[1][0] = 3;
  std::vector<uint32_t> palette = GreyPalette(16);
  Write("four.ico", IconFile({{16, 16, 16, 4, BitmapData(16, 16, 4, palette, rows)}}));
  Handle image = LOADICO("four.ico", 1);
  EXPECT_EQ(pixel_get(image, 0, 15) & 0xFFFFFF, palette[1] & 0xFFFFFF);
  EXPECT_EQ(pixel_get(image, 15, 15) & 0xFFFFFF, palette[2] & 0xFFFFFF);
  EXPECT_EQ(pixel_get(image, 0, 14) & 0xFFFFFF, palette[3] & 0xFFFFFF);
  // Column 1 of the bottom row lives in the low nibble of the first byte and holds index 0, which
  // catches swapped nibbles.
  EXPECT_EQ(pixel_get(image, 1, 15) & 0xFFFFFF, palette[0] & 0xFFFFFF);
}

TEST_F(IconLoader, TrueColourFramesKeepTheirColoursAndAlpha) {
  struct Case {
    int bpp, w, h;
  };
  // Depth 0 in the directory is still stored as 32-bit pixels. 24-bit width 5 gives 15-byte rows,
  // padded to 16.
  const Case cases[] = {{32, 8, 4}, {0, 8, 4}, {24, 8, 4}, {24, 5, 3}, {32, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.bpp) + ", width " + std::to_string(c.w));
    std::vector<std::vector<uint32_t>> rows(size_t(c.h), std::vector<uint32_t>(size_t(c.w), 0));
    for (int r = 0; r < c.h; ++r)
      for (int x = 0; x < c.w; ++x)
        rows[size_t(r)][size_t(x)] = 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(r * 40) << 8 | 0x11;
    // Only the 32-bit layouts carry alpha, so only they get a transparent and an opaque test
    // pixel.
    if (c.bpp != 24) {
      rows[0][0] = 0x00ABCDEF;  // alpha 0 leaves the pixel at 0
      rows[0][1] = 0xFF102030;
    }
    int stored = c.bpp == 0 ? 32 : c.bpp;
    std::string data = BitmapData(c.w, c.h, stored, {}, rows);
    Write("true.ico", IconFile({{c.w, c.h, 0, c.bpp, data}}));
    Handle image = LOADICO("true.ico", 1);
    ASSERT_LT(image, -1);
    EXPECT_EQ(image_pixel_size(image), 4);
    ASSERT_EQ(image_width(image), c.w);
    for (int r = 0; r < c.h; ++r)
      for (int x = 0; x < c.w; ++x) {
        uint32_t want = rows[size_t(r)][size_t(x)];
        if (c.bpp == 24) want |= 0xFF000000u;  // no alpha stored: opaque
        // A pixel with alpha 0 must come back as 0 in full, its colour dropped.
        if ((want >> 24) == 0) want = 0;
        ASSERT_EQ(pixel_get(image, x, c.h - 1 - r), want) << x << "," << r;
      }
    image_free(image);
  }
}

TEST_F(IconLoader, ZeroSizeBytesStandFor256) {
  std::string data = BitmapData(256, 256, 8, GreyPalette(256), PatternRows(256, 256, 256));
  Write("big.ico", IconFile({{0, 0, 0, 8, data}}));
  Handle image = LOADICO("big.ico", 1);
  EXPECT_EQ(image_width(image), 256);
  EXPECT_EQ(image_height(image), 256);
  // Pixel (255, 0) is on the top row, stored row 255: (1785 + 765 + 1) % 256 = 247. A 256-entry
  // grey palette has step 1, so the low byte equals the index.
  EXPECT_EQ(pixel_get(image, 255, 0) & 0xFF, Pattern(255, 255, 256) * 1);
}

TEST_F(IconLoader, OtherDepthsGiveABlankImageOfTheirMode) {
  // Depths 2 and 16 are not decoded: depth 2 gives a palette image and depth 16 a 32-bit one, and
  // the 16-bit image must be all zero.
  Write("odd.ico", IconFile({{4, 4, 0, 2, BitmapHeader(4, 4, 2) + std::string(64, '\x55')},
                             {4, 4, 0, 16, BitmapHeader(4, 4, 16) + std::string(64, '\x55')}}));
  Handle small = LOADICO("odd.ico", 1);
  EXPECT_LT(image_pixel_size(small), 4);
  Handle wide = LOADICO("odd.ico", 2);
  EXPECT_EQ(image_pixel_size(wide), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel_get(wide, x, y), 0u);
}

// ------------------------------------------------------------------ PNG frames

TEST_F(IconLoader, PngFramesDecodeAtTheirOwnSize) {
  // The frame is decoded from its PNG header at 48 by 40 whether the directory says depth 32 or
  // 24. The directory's 48 by 48 is not used.
  for (int bpp : {32, 24}) {
    SCOPED_TRACE(bpp);
    Write("png.ico", IconFile({{48, 48, 0, bpp, Png(48, 40, PngColour)}}));
    Handle image = LOADICO("png.ico", 1);
    ASSERT_LT(image, -1);
    EXPECT_EQ(image_width(image), 48);
    EXPECT_EQ(image_height(image), 40);
    EXPECT_EQ(pixel_get(image, 7, 3), PngColour(7, 3));
    EXPECT_EQ(pixel_get(image, 47, 39), PngColour(47, 39));
    EXPECT_TRUE(error_log().empty());
    EXPECT_EQ(dest_get(), 0);
  }
}

TEST_F(IconLoader, PngBehindDepthZeroIsReadAsPixels) {
  std::string png = Png(48, 48, PngColour);
  // Here the directory's 2 by 2 size wins and no temporary file is made.
  Write("png0.ico", IconFile({{2, 2, 0, 0, png}}));
  Handle image = LOADICO("png0.ico", 1);
  ASSERT_LT(image, -1);
  EXPECT_EQ(image_width(image), 2);
  EXPECT_EQ(image_height(image), 2);
  EXPECT_EQ(image_pixel_size(image), 4);
  EXPECT_FALSE(std::filesystem::exists("---png_extr_"));
}

TEST_F(IconLoader, PngWithoutEndChunkGivesZeroAndAnInvalidHandleError) {
  std::string good = BitmapData(4, 4, 32, {}, PatternRows(4, 4, 1000));
  // Frame 1 is a good bitmap and frame 2 a PNG with no IEND chunk.
  Write("cut.ico", IconFile({{4, 4, 0, 32, good}, {48, 48, 0, 32, Png(8, 8, PngColour, false)}}));
  EXPECT_EQ(LOADICO("cut.ico", 2), 0);
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, ERR_INVALID_HANDLE);
  EXPECT_FALSE(std::filesystem::exists("---png_extr_"));
}

TEST_F(IconLoader, UndecodablePngGivesZero) {
  // A PNG signature and IEND chunk with no IHDR chunk between them.
  std::string bad = std::string("\x89PNG\r\n\x1a\n", 8) + "garbage garbage";
  Chunk(bad, "IEND", "");
  Write("bad.ico", IconFile({{16, 16, 0, 32, bad}}));
  EXPECT_EQ(LOADICO("bad.ico", 1), 0);
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, ERR_INVALID_HANDLE);
}

// 107 bytes whose data chunk claims 1.6 GB: refused by its length alone, at once (a decoder
// that reserved what the chunk claims took seconds over it).
TEST_F(IconLoader, PngWhoseDataChunkClaimsMoreThanTheFileGivesZero) {
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32be(ihdr, 16);
  put32be(ihdr, 16);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  // A hand-written length of 0x60000000 bytes with no CRC behind it. The file is 22 header bytes
  // plus 8 + 25 + 8 + 32 + 12 = 85 PNG bytes.
  put32be(png, 0x60000000);
  png += "IDAT" + std::string(32, 'x');
  Chunk(png, "IEND", "");
  const std::string icon = IconFile({{16, 16, 0, 32, png}});
  ASSERT_EQ(icon.size(), 107u);
  Write("claims.ico", icon);
  EXPECT_EQ(LOADICO("claims.ico", 1), 0);
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, ERR_INVALID_HANDLE);
}

// What stands under the temporary file's name and is not a file of the program's own (a link,
// whether or not it leads anywhere, or a second name of the user's file) is left as it stands
// and never written through: the frame goes through a name of its own, which is removed, and
// the user's file keeps its bytes.
TEST_F(IconLoader, TheTemporaryFileIsNeverWrittenThroughALink) {
  namespace fs = std::filesystem;
  struct Case {
    const char* why;
    void (*make)();
  } cases[] = {
      {"a link to the user's file", [] { fs::create_symlink("user/mine.txt", "---png_extr_"); }},
      {"a second name of the user's file", [] { fs::create_hard_link("user/mine.txt", "---png_extr_"); }},
      {"a link to nothing", [] { fs::create_symlink("user/none", "---png_extr_"); }},
  };
  Write("png.ico", IconFile({{16, 16, 0, 32, Png(16, 16, PngColour)}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all("user");
    fs::remove("---png_extr_");
    Write("user/mine.txt", "the user's own");
    c.make();
    // Records what kind of file stands at the temporary name beforehand, so the check after the
    // load can show it was left as it was.
    const fs::file_type kind = fs::symlink_status("---png_extr_").type();
    Handle image = LOADICO("png.ico", 1);
    ASSERT_LT(image, -1);
    EXPECT_EQ(pixel_get(image, 15, 15), PngColour(15, 15));
    image_free(image);
    EXPECT_EQ(fs::symlink_status("---png_extr_").type(), kind);
    EXPECT_EQ(read_file("user/mine.txt"), "the user's own");
    // With a hard link the user's file keeps its second name (count 2); with a symbolic link it
    // has only its own (count 1).
    EXPECT_EQ(fs::hard_link_count("user/mine.txt"), kind == fs::file_type::regular ? 2u : 1u);
    // The dangling link's target must still not exist, so nothing was created through the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status("user/none")));
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(".")) top.push_back(e.path().filename());
    std::sort(top.begin(), top.end());
    // Exactly these three entries remain, so no other temporary file is left behind.
    EXPECT_EQ(top, (std::vector<std::string>{"---png_extr_", "png.ico", "user"}));
    EXPECT_TRUE(error_log().empty());
  }
  // Removes the planted name, which TearDown requires to be gone; a hard link would otherwise
  // still exist there.
  fs::remove("---png_extr_");
}

TEST_F(IconLoader, StaleTemporaryFileIsReplacedAndRemoved) {
  // A stale 100000-byte file at the temporary name; after the load it must be gone.
  Write("---png_extr_", std::string(100000, 'x'));
  Write("png.ico", IconFile({{16, 16, 0, 32, Png(16, 16, PngColour)}}));
  Handle image = LOADICO("png.ico", 1);
  ASSERT_LT(image, -1);
  EXPECT_EQ(pixel_get(image, 15, 15), PngColour(15, 15));
  EXPECT_FALSE(std::filesystem::exists("---png_extr_"));
}

TEST_F(IconLoader, EndChunkFoundAcrossLargeStreams) {
  // An end chunk far from the signature (more than one search block away).
  std::string png = Png(200, 200, PngColour);
  // 200 rows of 1 + 800 bytes make 160200 raw bytes, written as three stored blocks.
  ASSERT_GT(png.size(), 140000u);
  Write("large.ico", IconFile({{200, 200, 0, 32, png}}));
  Handle image = LOADICO("large.ico", 1);
  ASSERT_LT(image, -1);
  EXPECT_EQ(pixel_get(image, 199, 199), PngColour(199, 199));
}

// ------------------------------------------------------------------ counts and messages

std::string ThreeFrames() {
  // Frame i is 4i by 2i: 4 by 2, 8 by 4 and 12 by 6.
  std::vector<Frame> frames;
  for (int i = 1; i <= 3; ++i)
    frames.push_back({i * 4, i * 2, 0, 32, BitmapData(i * 4, i * 2, 32, {}, PatternRows(i * 4, i * 2, 9))});
  return IconFile(frames);
}

TEST_F(IconLoader, FrameCountQueryAndLastFrame) {
  Write("three.ico", ThreeFrames());
  EXPECT_EQ(LOADICO("three.ico", -1), 3);
  // Both -1 and -32768 ask for the frame count.
  EXPECT_EQ(LOADICO("three.ico", -32768), 3);
  Handle last = LOADICO("three.ico", 3);
  EXPECT_EQ(image_width(last), 12);
  EXPECT_EQ(image_height(last), 6);
  Handle first = LOADICO("three.ico", 1);
  EXPECT_EQ(image_width(first), 4);
}

TEST_F(IconLoader, FrameAboveTheCountPrintsWaitsAndGivesZero) {
  Write("three.ico", ThreeFrames());
  Handle screen = FreshTextDestination();
  // headless::clock is simulated time, so the 2-second wait is measured exactly.
  double before = headless::clock();
  EXPECT_EQ(LOADICO("three.ico", 9), 0);
  EXPECT_DOUBLE_EQ(headless::clock() - before, 2.0);
  EXPECT_EQ(dest_get(), screen);  // the destination is left alone
  // The message must match exactly, including the two spaces before "3" and the trailing space.
  Handle want = Printed("This file contains not so much images. File three.ico contains  3 frames. "
                        "Can not using frame 9 ");
  EXPECT_TRUE(SamePixels(screen, want));
}

TEST_F(IconLoader, KeyCutsTheWaitShort) {
  Write("three.ico", ThreeFrames());
  // A key at simulated time 0.5 must end the 2-second wait before 1.0.
  headless::key(headless::AT_TIME, 0.5, 'x');
  double before = headless::clock();
  EXPECT_EQ(LOADICO("three.ico", 4), 0);
  EXPECT_LT(headless::clock() - before, 1.0);
}

TEST_F(IconLoader, MissingFilePrintsWaitsAndEndsTheProgram) {
  Handle screen = FreshTextDestination();
  double before = headless::clock();
  // A missing file prints its message, waits 2 seconds, then ends the program by throwing
  // ProgramEnded.
  EXPECT_THROW(LOADICO("ico\\nothere.ico", 3), ProgramEnded);
  EXPECT_DOUBLE_EQ(headless::clock() - before, 2.0);
  EXPECT_TRUE(SamePixels(screen, Printed("ICO loader error: file ico\\nothere.ico not exist.")));
}

TEST_F(IconLoader, AFolderIsNoIconFile) {
  std::filesystem::create_directory("folder.ico");
  EXPECT_THROW(LOADICO("folder.ico", 1), ProgramEnded);
}

TEST_F(IconLoader, ForeignFilesEndTheProgramAtOnce) {
  std::string bitmap = BitmapData(4, 4, 32, {}, PatternRows(4, 4, 7));
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"cursor", IconFile({{4, 4, 0, 32, bitmap}}, 0, 2)},
      {"reserved not 0", IconFile({{4, 4, 0, 32, bitmap}}, 1, 1)},
      {"empty file", ""},
      {"text", "hello, world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("foreign.ico", c.bytes);
    Handle screen = FreshTextDestination();
    double before = headless::clock();
    EXPECT_THROW(LOADICO("foreign.ico", -1), ProgramEnded);
    // Foreign files end the program without waiting: the clock does not move.
    EXPECT_EQ(headless::clock(), before);
    EXPECT_TRUE(SamePixels(screen, Printed("unknown format!")));
    // The file is closed even though the load ended the program.
    EXPECT_EQ(file_number_next(), 1);
  }
}

TEST_F(IconLoader, AFileThatCannotBeOpenedIsReportedOnceThenRefused) {
  Write("three.ico", ThreeFrames());
  Handle screen = FreshTextDestination();
  {
    // Opens are refused only while this object lives.
    OpensRefused refused;
    EXPECT_THROW(LOADICO("three.ico", 1), ProgramEnded);
  }
  // The failed open is the one error; the header then counts as zeros.
  ASSERT_EQ(error_log().size(), 1u);
  // The logged error is the failed open's own error, not ERR_BAD_FILE.
  EXPECT_NE(error_log()[0].number, ERR_BAD_FILE);
  EXPECT_TRUE(SamePixels(screen, Printed("unknown format!")));
}

TEST_F(IconLoader, FramesReachingOutsideTheFileAreRefused) {
  std::string bitmap = BitmapData(8, 8, 32, {}, PatternRows(8, 8, 7));
  std::string png = Png(8, 8, PngColour);
  struct Case {
    const char* name;
    Frame frame;
  };
  // Offsets or sizes of 0xFFFFFFFF would wrap if added to another value in 32 bits. "pixels cut
  // short" keeps 7 of 8 pixel rows and no mask. The directory claims 16 by 16 for 8 by 8 bytes, or
  // 256 by 256 through zero size bytes.
  const Case cases[] = {
      {"offset past the end", {8, 8, 0, 32, bitmap, 100000}},
      {"offset at the top of the range", {8, 8, 0, 32, bitmap, 0xFFFFFFFFll}},
      {"size past the end", {8, 8, 0, 32, bitmap, -1, 100000}},
      {"size at the top of the range", {8, 8, 0, 32, bitmap, -1, 0xFFFFFFFFll}},
      {"pixels cut short", {8, 8, 0, 32, bitmap.substr(0, 40 + 4 * 8 * 7), -1, 0}},
      {"larger than stated by its bytes", {16, 16, 0, 32, bitmap, -1, 0}},
      {"palette cut short", {8, 8, 0, 8, BitmapHeader(8, 8, 8) + std::string(100, '\0'), -1, 0}},
      {"zero size bytes", {0, 0, 0, 32, bitmap}},
      {"png offset past the end", {8, 8, 0, 32, png, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("damaged.ico", IconFile({c.frame}));
    Handle screen = FreshTextDestination();
    EXPECT_THROW(LOADICO("damaged.ico", 1), ProgramEnded);
    EXPECT_TRUE(SamePixels(screen, Printed("unknown format!")));
    EXPECT_EQ(file_number_next(), 1);
    // The count query reads no frame, so it still answers.
    EXPECT_EQ(LOADICO("damaged.ico", -1), 1);
  }
}

TEST_F(IconLoader, NamesMatchWithEitherSeparatorAndAnyCase) {
  Write("ico/three.ico", ThreeFrames());
  // Either path separator and any letter case find the same file.
  EXPECT_EQ(LOADICO("ico\\three.ico", -1), 3);
  EXPECT_EQ(LOADICO("ICO/Three.ICO", -1), 3);
}

// ------------------------------------------------------------------ listing all frames

TEST_F(IconLoader, FrameZeroListsEveryFrameOnPageZero) {
  Write("three.ico", ThreeFrames());
  // Frame 0 lists every frame and returns 0, leaving page 0 as the destination.
  EXPECT_EQ(LOADICO("three.ico", 0), 0);
  EXPECT_EQ(dest_get(), 0);
  // The frames stand one under another at x 50, from row 40, 10 pixels apart.
  Handle first = LOADICO("three.ico", 1);
  // The first frame takes rows 40 and 41, so the second starts at 40 + 2 + 10 = 52.
  Handle second = LOADICO("three.ico", 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel_get(0, 50 + x, 40 + y), pixel_get(first, x, y));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_get(0, 50 + x, 52 + y), pixel_get(second, x, y));
}

TEST_F(IconLoader, ListingWaitsForAKeyWhenThePageIsFull) {
  std::vector<Frame> frames;
  // Three 256 by 256 frames given by zero size bytes. The first fills rows 40 to 295 and the
  // second 306 to 561; a third would end at 827, past 768 rows.
  for (int i = 0; i < 3; ++i)
    frames.push_back({0, 0, 0, 8, BitmapData(256, 256, 8, GreyPalette(256), PatternRows(256, 256, 256))});
  Write("tall.ico", IconFile(frames));
  // 768 rows hold two 256-pixel frames; the third waits for a key.
  headless::key(headless::AFTER_POLLS, 1, ' ');
  EXPECT_EQ(LOADICO("tall.ico", 0), 0);
  // The key that ended the wait is still there to read afterward.
  EXPECT_EQ(key_read(), " ");
  // The third frame starts a fresh page at row 40.
  Handle third = LOADICO("tall.ico", 3);
  for (int y = 0; y < 256; y += 15)
    for (int x = 0; x < 256; x += 15) ASSERT_EQ(pixel_get(0, 50 + x, 40 + y), pixel_get(third, x, y));
  // Row 306 held the top-left pixel of the previous page's second frame, so it reads 0 only if the
  // page was cleared.
  EXPECT_EQ(pixel_get(0, 50, 40 + 266), 0u);  // nothing under it: the page was cleared
}

TEST_F(IconLoader, ListingOnALowPageEnds) {
  // A 320 by 200 page, far lower than the 1024 by 768 fixture.
  screen_set(image_new(320, 200, IMAGE_32));
  std::vector<Frame> frames;
  for (int i = 0; i < 2; ++i) frames.push_back({4, 4, 0, 32, BitmapData(4, 4, 32, {}, PatternRows(4, 4, 7))});
  Write("two.ico", IconFile(frames));
  headless::key(headless::AFTER_POLLS, 1, ' ');
  // The listing returns rather than hanging; the key is there in case it waits.
  EXPECT_EQ(LOADICO("two.ico", 0), 0);
}

TEST_F(IconLoader, ListingNeedsA32BitPage) {
  // A 256-colour page, not 32-bit.
  screen_set(image_new(1024, 768, IMAGE_256));
  Write("three.ico", ThreeFrames());
  double before = headless::clock();
  EXPECT_EQ(LOADICO("three.ico", 0), 0);
  // The listing is refused after the 2-second message wait.
  EXPECT_DOUBLE_EQ(headless::clock() - before, 2.0);
  // Nothing was put on the page.
  EXPECT_EQ(pixel_get(0, 50, 40), pixel_get(0, 0, 767));
}

// ------------------------------------------------------------------ shipped icons

struct Shipped {
  const char* name;  // as the editor spells it
  int frame;
  int size;
  // When set, any opaque pure-black pixel would vanish once the caller clears colour 0.
  bool blackCleared;  // the caller makes colour 0 transparent
};
// Some files appear under both spellings to cover either separator.
const Shipped kShipped[] = {
    {"ico\\left.ico", 3, 48, false},   {"ico\\right.ico", 3, 48, false}, {"ico\\up.ico", 3, 48, false},
    {"ico\\dn.ico", 3, 48, false},     {"ico\\ot.ico", 4, 32, true},     {"ico/ot.ico", 4, 32, true},
    {"ico\\film.ico", 2, 72, false},   {"ico\\invalid.ico", 7, 64, false}, {"ico\\ko.ico", 1, 32, true},
    {"ico/ko.ico", 1, 32, true},       {"ico\\oke.ico", 1, 32, true},    {"ico/oke.ico", 1, 32, true},
    {"ico\\sup.ico", 7, 20, true},     {"ico\\sdn.ico", 7, 20, true},    {"ico/warn.ico", 4, 32, true},
    {"ico/warn.ico", 6, 48, true},     {"ico\\plus.ico", 4, 16, false},  {"ico\\minus.ico", 4, 16, false},
    {"ico\\ok.ico", 6, 16, true},
};

class ShippedIcons : public IconLoader {
 protected:
  void SetUp() override {
    IconLoader::SetUp();
    // RUN_DIR comes from the build. The icons are copied into the test's folder as "ico", where
    // the editor's names look for them.
    std::filesystem::path source = std::filesystem::path(RUN_DIR) / "ico";
    ASSERT_TRUE(std::filesystem::is_directory(source)) << "build the icons target first";
    std::filesystem::copy(source, "ico");
  }
};

TEST_F(ShippedIcons, EveryAskedFrameLoadsAtItsSize) {
  for (const Shipped& s : kShipped) {
    SCOPED_TRACE(std::string(s.name) + " frame " + std::to_string(s.frame));
    // Every shipped file must hold at least 7 frames.
    EXPECT_GE(LOADICO(s.name, -1), 7);
    Handle image = LOADICO(s.name, int16_t(s.frame));
    ASSERT_LT(image, -1);
    EXPECT_EQ(image_width(image), s.size);
    EXPECT_EQ(image_height(image), s.size);
    EXPECT_EQ(image_pixel_size(image), 4);
    int opaque = 0;
    for (int y = 0; y < s.size; ++y)
      for (int x = 0; x < s.size; ++x) {
        Color c = pixel_get(image, x, y);
        // Alpha is all or nothing: 0 or 255, no partial values.
        EXPECT_TRUE((c >> 24) == 0 || (c >> 24) == 255);
        if ((c >> 24) == 0) continue;
        ++opaque;
        if (s.blackCleared) {
          EXPECT_NE(c & 0xFFFFFF, 0u) << "black would turn transparent";
        }
      }
    // More than an eighth of the frame must be opaque: at 48 pixels, more than 288 of 2304.
    EXPECT_GT(opaque, s.size * s.size / 8);
    image_free(image);
  }
  EXPECT_TRUE(error_log().empty());
}

TEST_F(ShippedIcons, EveryFrameOfEveryFileLoads) {
  for (const auto& entry : std::filesystem::directory_iterator("ico")) {
    if (entry.path().extension() != ".ico") continue;
    std::string name = "ico/" + entry.path().filename().string();
    SCOPED_TRACE(name);
    int count = LOADICO(name, -1);
    // Every shipped .ico file holds exactly 7 frames.
    EXPECT_EQ(count, 7);
    for (int f = 1; f <= count; ++f) {
      Handle image = LOADICO(name, int16_t(f));
      ASSERT_LT(image, -1);
      image_free(image);
    }
  }
}

TEST_F(ShippedIcons, PlusAndMinusAreOpaqueTiles) {
  for (const char* name : {"ico\\plus.ico", "ico\\minus.ico"}) {
    // Frame 4 of plus and minus is opaque in every pixel.
    Handle image = LOADICO(name, 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel_get(image, x, y) >> 24, 255u) << name;
  }
}

TEST_F(ShippedIcons, FilmMarginLeavesTheSlotNumberReadable) {
  // The palette prints each slot's number in white from (3, 10) of the film frame, its
  // digits over (11, 10)-(22, 17) before the texture's column: that stretch stays dark.
  Handle film = LOADICO("ico\\film.ico", 2);
  for (int y = 10; y <= 17; ++y)
    for (int x = 11; x <= 22; ++x) {
      Color c = pixel_get(film, x, y);
      // The brightest channel must stay under 128 so the white digits stand out.
      int brightest = std::max({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
      EXPECT_LT(brightest, 128) << x << "," << y;
    }
}

TEST_F(ShippedIcons, SpinnerBitmapHasGreyArrowsOnWhite) {
  // The 20 by 33 spinner bitmap: two arrows on a white background.
  Handle image = image_load("ico/dvojsipka.bmp", IMAGE_32);
  ASSERT_LT(image, -1);
  EXPECT_EQ(image_width(image), 20);
  EXPECT_EQ(image_height(image), 33);
  EXPECT_EQ(pixel_get(image, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixel_get(image, 19, 32), 0xFFFFFFFFu);
  // Inside each arrow: neither white (made transparent) nor background.
  for (auto [x, y] : {std::pair{9, 10}, std::pair{9, 24}}) {
    Color c = pixel_get(image, x, y);
    EXPECT_NE(c, 0xFFFFFFFFu);
    EXPECT_EQ(c >> 24, 255u);
  }
  // The split between the arrows is background.
  EXPECT_EQ(pixel_get(image, 9, 17), 0xFFFFFFFFu);
}

}  // namespace
