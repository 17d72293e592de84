// The picture readers on files crafted against them and on real pictures they must read:
// formats the programs do not read are refused, and so are JPEG segments that would lead a
// decoder out of its tables and scans cut short. The sanitizer build runs these too: a refused
// file must be refused without any access out of bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/image_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace image_bytes;

class ImageDecoder : public TempFolder {
 protected:
  // The loaded picture as rows of 0xAARRGGBB, top row first; empty when it does not load.
  std::vector<std::vector<uint32_t>> Load(const std::string& bytes) {
    write_file("t.img", bytes);
    Handle h = image_load("t.img");
    std::vector<std::vector<uint32_t>> rows;
    if (h == -1) return rows;
    for (int y = 0; y < image_height(h); ++y) {
      rows.emplace_back();
      for (int x = 0; x < image_width(h); ++x) rows.back().push_back(pixel_get(h, x, y));
    }
    image_free(h);
    return rows;
  }
};

TEST_F(ImageDecoder, FormatsTheProgramsDoNotReadDoNotDecode) {
  Out tga;
  tga.u8(0).u8(0).u8(2).le16(0).le16(0).u8(0).le16(0).le16(0).le16(2).le16(2).u8(24).u8(0x20);
  tga.raw(std::string(12, '\x40'));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      // maxval above 255: the decoder's conversion to 8 bits read past its buffer
      {"16-bit PGM", Bytes("\x50\x35\x33\x0a\x33\x0a\x36\x35\x35\xa8")},
      {"PPM", "P6 2 2 255\n" + std::string(12, '\x30')},
      {"TGA", tga.s},
      {"Radiance HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80"},
      {"Photoshop", "8BPS" + Bytes("\0\1\0\0\0\0\0\0\0\3\0\0\0\1\0\0\0\1\0\x08\0\3") +
                        std::string(20, '\0')},
  };
  for (const auto& c : cases) EXPECT_TRUE(Load(c.bytes).empty()) << c.what;
  EXPECT_TRUE(error_log().empty());
}

TEST_F(ImageDecoder, FlatGreyJpegsDecode) {
  for (bool progressive : {false, true}) {
    JpegShape j;
    j.width = 20;
    j.height = 9;
    j.progressive = progressive;
    j.ac_table = !progressive;  // a DC scan needs no AC table
    const auto rows = Load(Jpeg(j));
    ASSERT_EQ(rows.size(), 9u) << progressive;
    ASSERT_EQ(rows[0].size(), 20u);
    EXPECT_EQ(rows[0][0], 0xFF808080u);
    EXPECT_EQ(rows[8][19], 0xFF808080u);
  }
}

TEST_F(ImageDecoder, JpegsThatWouldLeadTheDecoderOutOfItsTablesAreRefused) {
  JpegShape no_dc, no_ac, progressive_no_dc, late_table, counts_past_256, ac_scan_undefined;
  no_dc.dc_table = false;
  no_ac.ac_table = false;
  progressive_no_dc.progressive = true;
  progressive_no_dc.dc_table = false;
  // The table the scan uses comes only after it.
  late_table.ac_table = false;
  late_table.after_scan = JpegHuffmanTable(1, 0, {1}, std::string(1, '\0'));
  // 16 codes of each length: 256 would fit, these are 256 + 16 codes.
  counts_past_256.before_scan =
      JpegHuffmanTable(1, 1, std::vector<int>(16, 17), std::string(272, '\1'));
  // A progressive AC scan with an AC table never defined, after a sound DC scan.
  ac_scan_undefined.progressive = true;
  ac_scan_undefined.after_scan = JpegScan(0, 1, 1, 63, 8, 4);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nine bytes: a Huffman table of 434 codes", Bytes("\xff\xd8\xff\xc4\x08\x10\x00\xd9\xd9")},
      {"table counts past 256", Jpeg(counts_past_256)},
      {"baseline scan without its DC table", Jpeg(no_dc)},
      {"baseline scan without its AC table", Jpeg(no_ac)},
      {"table defined after its scan", Jpeg(late_table)},
      {"progressive DC scan without its table", Jpeg(progressive_no_dc)},
      {"progressive AC scan without its table", Jpeg(ac_scan_undefined)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Load(c.bytes).empty()) << c.what;
  EXPECT_TRUE(error_log().empty());
}

// A scan whose bytes end before its blocks do: here an AC scan of a progressive file has no
// bytes at all, and its table's shortest code carries a run and six more bits. The data is
// corrupt, and the picture is refused rather than shown with made-up coefficients.
TEST_F(ImageDecoder, JpegScanCutShortIsRefused) {
  JpegShape j;
  j.progressive = true;
  j.after_scan = JpegHuffmanTable(1, 0, {0, 1}, "\xF6") + JpegScan(0, 0, 1, 63, 0, 0);
  EXPECT_TRUE(Load(Jpeg(j)).empty());
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
