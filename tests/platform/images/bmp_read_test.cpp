// The BMP reader against ImageMagick's decoding of the same files: files ImageMagick writes in
// every form it has, and files written here for the headers, depths and masks it does not write.
// Also the files it must refuse, run-length pictures with codes of every kind, pictures sampled
// for a preview, and image_load reading through the same reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/image_bytes.h"
#include "tests/platform/images/picture_read_support.h"
#include "tests/support/magick.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace image_bytes;
using picture_read::Picture;

// A BMP written here, byte by byte.
struct BmpLayout {
  uint32_t header = 40;  // 12, 16, 40, 52, 56, 64, 108 or 124
  int width = 23, height = 13;  // a negative height: the top row first
  int bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks;  // after a 40-byte header, else in the header (red first)
  std::vector<uint32_t> palette;  // 0xRRGGBB
  uint32_t colours_used = 0;      // as the header declares it
  std::string data;               // empty: rows of varied bytes of the right size
};

BmpLayout Layout(uint32_t header, int width, int height, int bits, uint32_t compression,
             std::vector<uint32_t> masks = {}, std::vector<uint32_t> palette = {},
             uint32_t colours_used = 0, std::string data = "") {
  return BmpLayout{header, width, height, bits, compression, masks, palette, colours_used, data};
}

std::string VariedBytes(size_t size, uint32_t seed) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += char(seed >> 16);
  }
  return bytes;
}

std::string HandBmp(const BmpLayout& s) {
  const int64_t rows = s.height < 0 ? -int64_t(s.height) : s.height;
  const std::string data =
      s.data.empty() ? VariedBytes(size_t((s.width * s.bits + 31) / 32 * 4 * rows), 7) : s.data;
  Out info;
  if (s.header == 12) {
    info.le32(12).le16(s.width).le16(s.height).le16(1).le16(s.bits);
  } else {
    info.le32(s.header).le32(s.width).le32(uint32_t(s.height)).le16(1).le16(s.bits);
    info.le32(s.compression).le32(uint32_t(data.size())).le32(2835).le32(2835);
    info.le32(s.colours_used).le32(0);
    if (s.header > 40)
      for (uint32_t m : s.masks) info.le32(m);
    if (s.header >= 108 && info.s.size() < 60) info.raw(std::string(60 - info.s.size(), '\0'));
    if (s.header >= 108) info.s.replace(56, 4, "BGRs");
    info.s.resize(s.header, '\0');
    if (s.header == 40)
      for (uint32_t m : s.masks) info.le32(m);
  }
  for (uint32_t c : s.palette) {
    info.u8(c & 255).u8(c >> 8 & 255).u8(c >> 16 & 255);
    if (s.header != 12) info.u8(0);
  }
  const uint32_t offset = 14 + uint32_t(info.s.size());
  Out file;
  file.raw("BM").le32(offset + uint32_t(data.size())).le32(0).le32(offset);
  return file.raw(info.s).raw(data).s;
}

std::vector<uint32_t> Greys(int count) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < count; ++i) palette.push_back(uint32_t(i * 37 % 256) * 0x010203u % 0x1000000u);
  return palette;
}

// Channels ImageMagick widens by shifting alone: how many bits, and whether only the alpha.
struct Narrow {
  int bits = 0;
  bool alpha_only = false;
};

class BmpRead : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // A picture of many colours at an odd width (rows need padding at every depth), and the
    // same with alpha from opaque at the top to nearly clear at the bottom.
    ASSERT_TRUE(magick::Run("-size 23x13 -seed 7 plasma:fractal src.png"));
    ASSERT_TRUE(magick::Run("src.png \\( -size 23x13 gradient:white-gray10 \\) -alpha off "
                            "-compose copy_opacity -composite srca.png"));
  }

  static Picture Read(const std::string& path, int width = 0, int height = 0) {
    return picture_read::ReadFile(path, bmp_read_header, bmp_read, width, height);
  }

  // The reader's picture, ImageMagick's and image_load's of the file agree. Channels that
  // ImageMagick shifts up from `narrow` bits (the alpha alone, or all four) are compared widened
  // to the full range.
  void ExpectAsMagick(const std::string& what, const std::string& path, Narrow narrow = {}) {
    magick::Rgba reference;
    ASSERT_TRUE(picture_read::MagickDecode(path, "", reference)) << what;
    for (size_t i = 0; narrow.bits > 0 && i < reference.bytes.size(); ++i) {
      if (narrow.alpha_only && i % 4 != 3) continue;
      const int v = reference.bytes[i] >> (8 - narrow.bits);
      int wide = 0, filled = 0;
      for (; filled < 8; filled += narrow.bits) wide = wide << narrow.bits | v;
      reference.bytes[i] = uint8_t(wide >> (filled - 8));
    }
    const Picture p = Read(path);
    ASSERT_TRUE(p.ok) << what;
    EXPECT_EQ(p.width, reference.width) << what;
    EXPECT_EQ(p.height, reference.height) << what;
    EXPECT_EQ(magick::MaxDifference(p.pixels, reference), 0) << what;
    const Picture loaded = picture_read::Loaded(path);
    EXPECT_TRUE(loaded.ok && loaded.pixels == p.pixels) << what << ": image_load";
  }

  // The header fields that say which variant a file is.
  static void ExpectVariant(const std::string& what, const std::string& bytes, uint32_t header,
                            int bits, uint32_t compression) {
    ASSERT_GE(bytes.size(), 34u) << what;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(b[14] | b[15] << 8, int(header)) << what;
    EXPECT_EQ(header == 12 ? b[24] : b[28], bits) << what;
    if (header != 12) {
      EXPECT_EQ(b[30], int(compression)) << what;
    }
  }
};

TEST_F(BmpRead, EveryVariantImageMagickWritesDecodesAsItDoes) {
  const struct {
    const char* convert;  // convert's arguments writing out.bmp
    uint32_t header;
    int bits;
    uint32_t compression;
    Narrow narrow = {};
  } cases[] = {
      {"src.png -colors 2 -type palette BMP2:out.bmp", 12, 1, 0},
      {"src.png -colors 16 -type palette BMP2:out.bmp", 12, 4, 0},
      {"src.png -colors 200 -type palette BMP2:out.bmp", 12, 8, 0},
      {"src.png -type truecolor BMP2:out.bmp", 12, 24, 0},
      {"src.png -colors 2 -type palette BMP3:out.bmp", 40, 1, 0},
      {"src.png -colors 16 -type palette BMP3:out.bmp", 40, 4, 0},
      {"src.png -colors 200 -type palette -compress none BMP3:out.bmp", 40, 8, 0},
      {"src.png -colors 200 -type palette -compress RLE BMP3:out.bmp", 40, 8, 1},
      {"src.png -type truecolor BMP3:out.bmp", 40, 24, 0},
      {"srca.png -define bmp3:alpha=true BMP3:out.bmp", 40, 32, 0},
      {"src.png -colors 16 -type palette BMP:out.bmp", 124, 4, 0},
      {"src.png -colors 200 -type palette -compress RLE BMP:out.bmp", 124, 8, 1},
      {"src.png -type truecolor BMP:out.bmp", 124, 24, 0},
      {"srca.png BMP:out.bmp", 124, 32, 3},
      {"src.png -define bmp:subtype=RGB565 BMP:out.bmp", 124, 16, 3},
      {"src.png -define bmp:subtype=RGB555 BMP:out.bmp", 124, 16, 3},
      // ImageMagick shifts 4-bit channels and a 1-bit alpha up without filling the low bits,
      // so that its opaque pixels come out translucent; the reader widens them to full range.
      {"srca.png -define bmp:subtype=ARGB4444 BMP:out.bmp", 124, 16, 3, {4, false}},
      {"srca.png -channel A -threshold 50% +channel -define bmp:subtype=ARGB1555 BMP:out.bmp",
       124, 16, 3, {1, true}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(magick::Run(c.convert)) << c.convert;
    ExpectVariant(c.convert, read_file("out.bmp"), c.header, c.bits, c.compression);
    ExpectAsMagick(c.convert, "out.bmp", c.narrow);
  }
}

// The oldest header's palette has three-byte entries and no count: the whole room before the
// pixels is palette. The earlier decoder counted it as if the header were 24 bytes longer and
// gave every pixel of this picture a colour it never read.
TEST_F(BmpRead, OldestHeaderPaletteIsReadWhole) {
  ASSERT_TRUE(magick::Run("-size 3x5 xc:navy -fill orange -draw 'point 1,1' -draw 'point 2,4' "
                          "-type palette BMP2:os2.bmp"));
  ExpectVariant("os2", read_file("os2.bmp"), 12, 1, 0);
  const Picture p = Read("os2.bmp");
  ASSERT_TRUE(p.ok);
  const uint32_t navy = 0xFF000080, orange = 0xFFFFA500;
  EXPECT_EQ(p.pixels, std::vector<uint32_t>({navy, navy, navy, navy, orange, navy, navy, navy,
                                             navy, navy, navy, navy, navy, navy, orange}));
  ExpectAsMagick("os2", "os2.bmp");
}

TEST_F(BmpRead, HeadersDepthsAndMasksWrittenByHandDecodeAsImageMagickDoes) {
  const std::vector<uint32_t> rgb565 = {0xF800, 0x07E0, 0x001F};
  const std::vector<uint32_t> argb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const struct {
    const char* what;
    BmpLayout layout;
  } cases[] = {
      {"40-byte header, 16 bits, masks 565", Layout(40, 23, 13, 16, 3, rgb565)},
      {"40-byte header, 16 bits, no masks: 555", Layout(40, 23, 13, 16, 0)},
      {"40-byte header, 32 bits, masks of 10 bits", Layout(40, 23, 13, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF})},
      {"40-byte header, 32 bits, fourth byte as alpha", Layout(40, 23, 13, 32, 0)},
      {"40-byte header, 32 bits, all alpha bytes zero: opaque",
       Layout(40, 2, 2, 32, 0, {}, {}, 0, Bytes("\1\2\3\0\4\5\6\0\7\x08\x09\0\x0a\x0b\x0c\0"))},
      {"40-byte header, 32 bits, masks without alpha", Layout(40, 23, 13, 32, 3, {0xFF0000, 0xFF00, 0xFF})},
      {"56-byte header, 32 bits, alpha mask", Layout(56, 23, 13, 32, 3, argb)},
      {"108-byte header, 32 bits, alpha mask", Layout(108, 23, 13, 32, 3, argb)},
      {"108-byte header, 32 bits without masks: no alpha", Layout(108, 23, 13, 32, 0, argb)},
      {"124-byte header, 32 bits, alpha mask, masks in another order",
       Layout(124, 23, 13, 32, 3, {0xFF00, 0xFF000000, 0xFF0000, 0xFF})},
      {"40-byte header, top row first, 24 bits", Layout(40, 23, -13, 24, 0)},
      {"40-byte header, top row first, 4-bit palette", Layout(40, 23, -13, 4, 0, {}, Greys(16))},
      {"palette counted as 0: the depth's whole palette", Layout(40, 23, 13, 1, 0, {}, Greys(2), 0)},
      {"oldest header, 24 bits", Layout(12, 23, 13, 24, 0)},
      {"oldest header, 8 bits", Layout(12, 23, 13, 8, 0, {}, Greys(256))},
  };
  for (const auto& c : cases) {
    write_file("hand.bmp", HandBmp(c.layout));
    ExpectAsMagick(c.what, "hand.bmp");
  }
}

// ImageMagick refuses a palette picture with indices past its palette (after giving them the
// first colour, as the reader does), and reads the second OS/2 header's palette as three-byte
// entries, where the format has four (and the earlier decoder read four).
TEST_F(BmpRead, PalettesAsTheHeaderGivesThem) {
  const std::vector<uint32_t> palette = {0x102030, 0x405060, 0x708090};
  const std::string indices = Bytes("\0\1\2\xc8");
  const struct {
    const char* what;
    BmpLayout layout;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"indices past the palette", Layout(40, 4, 1, 8, 0, {}, palette, 3, indices),
       {0xFF102030, 0xFF405060, 0xFF708090, 0xFF102030}},
      {"palette larger than the header's count", Layout(40, 4, 1, 8, 0, {}, palette, 2, indices),
       {0xFF102030, 0xFF405060, 0xFF102030, 0xFF102030}},
      {"second OS/2 header", Layout(64, 4, 1, 8, 0, {}, palette, 0, indices),
       {0xFF102030, 0xFF405060, 0xFF708090, 0xFF102030}},
      {"short second OS/2 header", Layout(16, 4, 1, 8, 0, {}, palette, 0, indices),
       {0xFF102030, 0xFF405060, 0xFF708090, 0xFF102030}},
      {"oldest header", Layout(12, 4, 1, 8, 0, {}, palette, 0, indices),
       {0xFF102030, 0xFF405060, 0xFF708090, 0xFF102030}},
  };
  for (const auto& c : cases) {
    write_file("palette.bmp", HandBmp(c.layout));
    const Picture p = Read("palette.bmp");
    EXPECT_TRUE(p.ok) << c.what;
    EXPECT_EQ(p.pixels, c.expected) << c.what;
  }
}

// ImageMagick reads garbage for these (it takes an alpha mask from a header too short to hold
// one); the colours are known.
TEST_F(BmpRead, ShortHeadersWithoutAlphaMaskAreOpaque) {
  for (uint32_t header : {16u, 52u}) {
    BmpLayout s = Layout(header, 2, 1, 16, header == 52 ? 3u : 0u, {0xF800, 0x07E0, 0x001F});
    s.data = Bytes("\xff\xff\x1f\x00");
    write_file("hand.bmp", HandBmp(s));
    const Picture p = Read("hand.bmp");
    ASSERT_TRUE(p.ok) << header;
    EXPECT_EQ(p.pixels, std::vector<uint32_t>({0xFFFFFFFF, 0xFF0000FF})) << header;
  }
}

TEST_F(BmpRead, FilesThatCannotBeReadWholeAreRefused) {
  BmpLayout plain;
  const std::string whole = HandBmp(plain);
  BmpLayout int_min = plain, wide = plain, zero = plain, two_bits = plain,
          rle_top_down = plain, rle8_at_4 = plain, rle4_at_8 = plain, jpeg = plain, masks_at_24 = plain,
          scattered_mask = plain, no_palette = plain, os2_fax = plain;
  int_min.height = INT32_MIN;
  int_min.data = VariedBytes(72, 7);
  wide.width = 32769;
  zero.width = 0;
  two_bits.bits = 2;
  rle_top_down = Layout(40, 5, -4, 8, 1, {}, Greys(5), 5, Bytes("\x01\x01\x00\x01"));
  rle8_at_4 = Layout(40, 5, 4, 4, 1, {}, Greys(5), 5, Bytes("\x01\x01\x00\x01"));
  rle4_at_8 = Layout(40, 5, 4, 8, 2, {}, Greys(5), 5, Bytes("\x01\x01\x00\x01"));
  jpeg.compression = 4;
  masks_at_24 = Layout(40, 23, 13, 24, 3, {0xFF0000, 0xFF00, 0xFF});
  scattered_mask = Layout(40, 23, 13, 16, 3, {0xF00F, 0x0F0, 0xF00});
  no_palette.bits = 8;  // the pixels start right after the header: no room for colours
  os2_fax = Layout(64, 23, 13, 1, 3, {}, Greys(2));
  std::string planes_file = whole;
  planes_file[26] = 2;
  std::string offset_in_header = whole;
  offset_in_header[10] = 40;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"pixels cut short by one byte", whole.substr(0, whole.size() - 1)},
      {"header cut short", whole.substr(0, 40)},
      {"height of INT_MIN", HandBmp(int_min)},
      {"wider than 32768", HandBmp(wide)},
      {"no width", HandBmp(zero)},
      {"two planes", planes_file},
      {"2 bits a pixel", HandBmp(two_bits)},
      {"run-length rows top first", HandBmp(rle_top_down)},
      {"8-bit runs at 4 bits", HandBmp(rle8_at_4)},
      {"4-bit runs at 8 bits", HandBmp(rle4_at_8)},
      {"a JPEG inside", HandBmp(jpeg)},
      {"masks at 24 bits", HandBmp(masks_at_24)},
      {"a mask of scattered bits", HandBmp(scattered_mask)},
      {"palette picture without palette", HandBmp(no_palette)},
      {"OS/2 fax compression", HandBmp(os2_fax)},
      {"pixels said to start inside the header", offset_in_header},
      {"header of 20 bytes", whole.substr(0, 14) + Bytes("\x14") + whole.substr(15)},
  };
  for (const auto& c : cases) {
    write_file("bad.bmp", c.bytes);
    EXPECT_FALSE(Read("bad.bmp").ok) << c.what;
    EXPECT_FALSE(picture_read::Loaded("bad.bmp").ok) << c.what;
  }
  EXPECT_TRUE(error_log().empty());
}

// A preview takes rows bottom first from a bottom-up file, and skips the rows it does not show.
TEST_F(BmpRead, SampledPreviewIsThePicturesNearestPixels) {
  const struct {
    const char* convert;
  } cases[] = {{"src.png -type truecolor BMP3:out.bmp"},
               {"src.png -colors 200 -type palette -compress RLE BMP3:out.bmp"},
               {"srca.png -define bmp3:alpha=true BMP3:out.bmp"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(magick::Run(c.convert)) << c.convert;
    const Picture whole = Read("out.bmp");
    for (auto [w, h] : {std::pair{5, 4}, std::pair{40, 30}, std::pair{23, 1}}) {
      const Picture preview = Read("out.bmp", w, h);
      ASSERT_TRUE(preview.ok) << c.convert;
      EXPECT_EQ(preview.pixels, picture_read::Sampled(whole, w, h)) << c.convert << " " << w;
    }
  }
}

TEST_F(BmpRead, SpinnerBitmapOfTheEditorDecodes) {
  ExpectAsMagick("spinner", RUN_DIR "/ico/dvojsipka.bmp");
}

// ---------------------------------------------------------------- run-length rows

const std::vector<uint32_t> kPalette = {0x0A141E, 0xFF0000, 0x00FF00, 0x0000FF, 0xC86432};

std::vector<uint32_t> Colours(const std::vector<std::vector<int>>& indices) {
  std::vector<uint32_t> pixels;
  for (const auto& row : indices)
    for (int i : row) pixels.push_back(0xFF000000u | kPalette[size_t(i)]);
  return pixels;
}

TEST_F(BmpRead, TopDownPaletteRowsLoadTheRightWayUp) {
  const std::vector<std::vector<int>> picture = {{1, 2, 3}, {4, 0, 1}};
  write_file("up.bmp", Bmp(3, 2, 8, 0, kPalette, PaletteRows(picture, 8)));
  write_file("down.bmp", Bmp(3, -2, 8, 0, kPalette, PaletteRows({picture[1], picture[0]}, 8)));
  EXPECT_EQ(picture_read::Loaded("up.bmp").pixels, Colours(picture));
  EXPECT_EQ(picture_read::Loaded("down.bmp").pixels, Colours(picture));
}

// Every kind of code: runs, pixels one by one with their padding, end of row, a move right
// and up, end of picture. Pixels the codes leave out have the first palette colour.
TEST_F(BmpRead, RunLengthRowsLoadAsTheirUncompressedEquivalent) {
  const std::vector<std::vector<int>> picture8 = {
      {0, 0, 0, 0, 2},
      {4, 0, 0, 0, 0},
      {3, 4, 1, 3, 3},
      {1, 1, 1, 2, 2},
  };
  const std::string rle8 = Bytes(
      "\x03\x01\x02\x02\x00\x00"                  // bottom row: 1 1 1 2 2
      "\x00\x03\x03\x04\x01\x00\x02\x03\x00\x00"  // 3 4 1 one by one, padded; 3 3
      "\x01\x04\x00\x02\x03\x01"                  // 4, then 3 right and 1 up
      "\x01\x02\x00\x01");                        // 2 at the end of the top row; the end
  const std::vector<std::vector<int>> picture4 = {
      {0, 0, 0, 3, 0, 3},
      {3, 1, 2, 3, 2, 1},
      {1, 2, 1, 2, 1, 2},
  };
  const std::string rle4 = Bytes(
      "\x06\x12\x00\x00"                  // bottom row: 1 2 alternating
      "\x00\x05\x31\x23\x20\x00\x01\x11"  // 3 1 2 3 2 one by one, padded; 1
      "\x00\x00\x00\x02\x02\x00\x04\x03"  // end of row; 2 right; 0 3 0 3
      "\x00\x01");
  const struct {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"RLE8", Bmp(5, 4, 8, 1, kPalette, rle8), Colours(picture8)},
      {"8 bits", Bmp(5, 4, 8, 0, kPalette, PaletteRows(picture8, 8)), Colours(picture8)},
      {"RLE4", Bmp(6, 3, 4, 2, kPalette, rle4), Colours(picture4)},
      {"4 bits", Bmp(6, 3, 4, 0, kPalette, PaletteRows(picture4, 4)), Colours(picture4)},
  };
  for (const auto& c : cases) {
    write_file("runs.bmp", c.bytes);
    EXPECT_EQ(picture_read::Loaded("runs.bmp").pixels, c.expected) << c.what;
    ExpectAsMagick(c.what, "runs.bmp");
  }
}

TEST_F(BmpRead, DamagedRunLengthRowsStayInsideThePicture) {
  const std::vector<int> blank(5, 0);
  const struct {
    const char* what;
    std::string data;
    std::vector<int> bottom_row;  // the rows above stay blank
  } cases[] = {
      {"run past the end of the row", Bytes("\x07\x02\x00\x01"), {2, 2, 2, 2, 2}},
      {"pixels one by one past the end of the row",
       Bytes("\x00\x07\x01\x01\x01\x01\x01\x01\x01\x00"), {1, 1, 1, 1, 1}},
      {"data ends within pixels one by one", Bytes("\x00\x05\x01\x02"), {1, 2, 0, 0, 0}},
      {"data ends within a code", Bytes("\x02\x03\x00"), {3, 3, 0, 0, 0}},
      {"move past the top", Bytes("\x00\x02\x00\x09\x01\x01"), blank},
      {"move past the right edge", Bytes("\x00\x02\xff\x00\x01\x01\x00\x00"), blank},
      {"index past the palette: its first colour", Bytes("\x05\x09\x00\x01"), blank},
  };
  for (const auto& c : cases) {
    write_file("runs.bmp", Bmp(5, 4, 8, 1, kPalette, c.data));
    EXPECT_EQ(picture_read::Loaded("runs.bmp").pixels, Colours({blank, blank, blank, c.bottom_row}))
        << c.what;
  }
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
