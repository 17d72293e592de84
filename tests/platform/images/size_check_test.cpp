// Image files whose declared pixels could not come from their bytes are refused before
// decoding, like files that do not decode; genuine files, even packed as tightly as their
// formats allow, still load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/platform/image_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using image_bytes::Bmp;
using image_bytes::Bytes;
using image_bytes::Gif;
using image_bytes::Jpeg;
using image_bytes::JpegShape;
using image_bytes::LzwOneColour;
using image_bytes::Out;
using image_bytes::Png;

// A 24-bit BMP header over `data_bytes` bytes of pixel rows.
Out BmpHeader(int w, int h, uint32_t data_bytes) {
  Out o;
  o.raw("BM").le32(54 + data_bytes).le32(0).le32(54).le32(40).le32(w).le32(h);
  o.le16(1).le16(24).le32(0).le32(data_bytes).le32(2835).le32(2835).le32(0).le32(0);
  return o;
}

// Rows of `row_bytes` zero bytes, each after its filter byte.
std::string FlatRows(int h, size_t row_bytes) {
  std::string rows;
  for (int y = 0; y < h; ++y) rows += '\0' + std::string(row_bytes, '\0');
  return rows;
}

// Rows of runs of 255 pixels of one index, each row ended by its code.
std::string FlatRuns(int w, int h, int index) {
  std::string rows;
  for (int y = 0; y < h; ++y) {
    for (int left = w; left > 0; left -= 255) rows += char(std::min(left, 255)) + std::string(1, char(index));
    rows += std::string(2, '\0');
  }
  return rows;
}

// A square grey JPEG of one flat colour, `coded_blocks` of its blocks in the file (-1: all).
JpegShape FlatJpeg(int side, bool progressive, int coded_blocks) {
  JpegShape j;
  j.width = j.height = side;
  j.progressive = progressive;
  j.coded_blocks = coded_blocks;
  return j;
}

class ImageSizeCheck : public TempFolder {};

TEST_F(ImageSizeCheck, DeclaredPixelsMustComeFromTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    int width;  // 0: refused
  } cases[] = {
      {"complete BMP", BmpHeader(2, 2, 16).raw(std::string(16, '\x20')).s, 2},
      {"BMP claiming 4000 x 4000", BmpHeader(4000, 4000, 48000000).raw(std::string(64, 'x')).s, 0},
      {"flat RGBA PNG", Png(1024, 1024, 8, 6, FlatRows(1024, 4096)), 1024},
      {"flat 1-bit PNG", Png(2048, 2048, 1, 0, FlatRows(2048, 256)), 2048},
      {"PNG claiming 8000 x 8000", Png(8000, 8000, 8, 6, FlatRows(2, 16)), 0},
      // 1,880 pixels a file byte; codes for the longest runs a table holds reach 2,730.
      {"one-colour GIF 4000 x 4000", Gif(4000, 4000, LzwOneColour(16000000)), 4000},
      {"GIF claiming 4000 x 4000", Gif(4000, 4000, LzwOneColour(100)), 0},
      {"flat run-length BMP, 8 bits", Bmp(1020, 600, 8, 1, {0xFFFFFF}, FlatRuns(1020, 600, 0)), 1020},
      {"flat run-length BMP, 4 bits", Bmp(1020, 600, 4, 2, {0xFFFFFF}, FlatRuns(1020, 600, 0)), 1020},
      {"run-length BMP claiming 4000 x 4000", Bmp(4000, 4000, 8, 1, {0xFFFFFF}, Bytes("\0\1")), 0},
      {"baseline JPEG at two bits a block", Jpeg(FlatJpeg(2048, false, -1)), 2048},
      {"progressive JPEG at one bit a block", Jpeg(FlatJpeg(2048, true, -1)), 2048},
      {"JPEG claiming 8000 x 8000", Jpeg(FlatJpeg(8000, false, 4)), 0},
  };
  for (const Case& c : cases) {
    write_file("t.img", c.bytes);
    Handle h = image_load("t.img");
    if (c.width == 0) {
      EXPECT_EQ(h, -1) << c.what;
    } else {
      ASSERT_LT(h, -1) << c.what;
      EXPECT_EQ(image_width(h), c.width) << c.what;
      image_free(h);
    }
  }
  EXPECT_TRUE(error_log().empty());
}

// A PNG whose first data chunk is empty: a reader must go on to the next one (an earlier
// decoder copied zero bytes from a null buffer there).
TEST_F(ImageSizeCheck, PngWithAnEmptyFirstDataChunkDecodes) {
  const std::string rows = std::string("\0", 1) + "\x10\x20\x30\xff" + std::string("\0", 1) +
                           "\x40\x50\x60\x80";
  write_file("t.png", Png(1, 2, 8, 6, rows, {0}));
  Handle h = image_load("t.png");
  ASSERT_LT(h, -1);
  EXPECT_EQ(pixel_get(h, 0, 0), 0xFF102030u);
  EXPECT_EQ(pixel_get(h, 0, 1), 0x80405060u);
}

}  // namespace
