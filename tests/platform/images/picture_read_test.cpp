// JPEG and PNG pictures of every kind, written by ImageMagick at test time, load with the
// pixels ImageMagick decodes from them: PNG exactly, JPEG within one level (the same library
// and settings, rounding aside). Previews of them draw what the whole picture draws, and
// damaged or lying files are refused without a report.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/image_store.h"
#include "platform/images/raster.h"
#include "tests/platform/image_bytes.h"
#include "tests/support/magick.h"
#include "tests/support/temp_folder.h"

namespace {

using image_bytes::Out;
using image_bytes::PngChunk;

// Colour and detail in every part, at an odd size so that no block or subsampled pair fits
// the edges; the second has alpha from 0 to 255 across it.
const char* const Colour = "-seed 3 -size 61x37 plasma:";
const char* const WithAlpha =
    "-seed 3 -size 61x37 plasma: \\( -size 37x61 gradient: -rotate 90 \\) -alpha off "
    "-compose copy_opacity -composite";

struct Variant {
  const char* what;
  const char* source;
  std::string options;  // between the source and the file written
  const char* file;
  const char* then = nullptr;  // a command run on the file afterwards, as "CMD IN > OUT"
};

void PrintTo(const Variant& v, std::ostream* out) { *out << v.what; }

std::string Png(const char* type, int depth) {
  return std::string("-define png:color-type=") + type + " -define png:bit-depth=" +
         std::to_string(depth) + " -depth " + std::to_string(depth);
}

const Variant PngVariants[] = {
    {"1-bit grey", Colour, "-colorspace Gray " + Png("0", 1), "p.png"},
    {"2-bit grey", Colour, "-colorspace Gray " + Png("0", 2), "p.png"},
    {"4-bit grey", Colour, "-colorspace Gray " + Png("0", 4), "p.png"},
    {"8-bit grey", Colour, "-colorspace Gray " + Png("0", 8), "p.png"},
    {"16-bit grey", Colour, "-colorspace Gray " + Png("0", 16), "p.png"},
    {"8-bit grey and alpha", WithAlpha, "-colorspace Gray " + Png("4", 8), "p.png"},
    {"16-bit grey and alpha", WithAlpha, "-colorspace Gray " + Png("4", 16), "p.png"},
    {"8-bit RGB", Colour, Png("2", 8), "p.png"},
    {"16-bit RGB", Colour, Png("2", 16), "p.png"},
    {"8-bit RGBA", WithAlpha, Png("6", 8), "p.png"},
    {"16-bit RGBA", WithAlpha, Png("6", 16), "p.png"},
    {"1-bit palette", Colour, "-colors 2 " + Png("3", 1), "p.png"},
    {"2-bit palette", Colour, "-colors 4 " + Png("3", 2), "p.png"},
    {"4-bit palette", Colour, "-colors 16 " + Png("3", 4), "p.png"},
    {"8-bit palette", Colour, "-colors 200 " + Png("3", 8), "p.png"},
    {"palette with alphas", WithAlpha, "-colors 60 " + Png("3", 8), "p.png"},
    {"grey with a transparent shade", Colour,
     "-colorspace Gray -fill black -draw 'rectangle 5,5 20,20' -transparent black " + Png("0", 8), "p.png"},
    {"RGB with a transparent colour", Colour, "-fill black -draw 'rectangle 5,5 20,20' -transparent black " + Png("2", 8),
     "p.png"},
    {"16-bit RGB with a transparent colour", Colour,
     "-fill black -draw 'rectangle 5,5 20,20' -transparent black " + Png("2", 16), "p.png"},
    {"interlaced RGBA", WithAlpha, "-interlace PNG " + Png("6", 8), "p.png"},
    {"interlaced 16-bit grey", Colour, "-interlace PNG -colorspace Gray " + Png("0", 16), "p.png"},
    {"interlaced 4-bit palette", Colour, "-interlace PNG -colors 16 " + Png("3", 4), "p.png"},
    {"interlaced 2 x 3", "-size 2x3 xc:red -fill blue -draw 'point 1,2'", "-interlace PNG",
     "p.png"},
};

const Variant JpegVariants[] = {
    {"baseline 4:2:0", Colour, "-quality 90", "p.jpg"},
    {"baseline 4:4:4", Colour, "-quality 90 -sampling-factor 1x1", "p.jpg"},
    {"baseline 4:2:2", Colour, "-quality 90 -sampling-factor 2x1", "p.jpg"},
    {"baseline 4:4:0", Colour, "-quality 90 -sampling-factor 1x2", "p.jpg"},
    {"baseline 4:1:1", Colour, "-quality 90 -sampling-factor 4x1", "p.jpg"},
    {"progressive 4:2:0", Colour, "-quality 90 -interlace JPEG", "p.jpg"},
    {"progressive 4:2:2", Colour, "-quality 90 -interlace JPEG -sampling-factor 2x1", "p.jpg"},
    {"progressive 4:4:4", Colour, "-quality 90 -interlace JPEG -sampling-factor 1x1", "p.jpg"},
    {"grey", Colour, "-colorspace Gray -quality 90", "p.jpg"},
    {"progressive grey", Colour, "-colorspace Gray -quality 90 -interlace JPEG", "p.jpg"},
    {"CMYK, Adobe inverted", Colour, "-colorspace CMYK -quality 90", "p.jpg"},
    {"progressive CMYK", Colour, "-colorspace CMYK -quality 90 -interlace JPEG", "p.jpg"},
    {"restart markers", Colour, "-quality 90", "p.jpg", "jpegtran -restart 1"},
    {"arithmetic coding", Colour, "-quality 90", "p.jpg", "jpegtran -arithmetic"},
    {"quality 100", Colour, "-quality 100", "p.jpg"},
    {"1 x 1", "-size 1x1 xc:orange", "", "p.jpg"},
};

class PictureRead : public TempFolder {
 protected:
  void TearDown() override {
    images_reset();
    TempFolder::TearDown();
  }

  // Writes the variant with ImageMagick; its path.
  static std::string Write(const Variant& v) {
    const std::string written = std::string("w_") + v.file;
    EXPECT_TRUE(magick::Run(std::string(v.source) + " " + v.options + " " + written)) << v.what;
    if (!v.then) return written;
    const std::string command = std::string(v.then) + " " + written + " > " + v.file;
    EXPECT_EQ(std::system(command.c_str()), 0) << v.what;
    return v.file;
  }

  static std::vector<uint32_t> Loaded(const std::string& path) {
    const Handle h = image_load(path);
    if (h == -1) return {};
    const uint32_t* p = image_pixels(h);
    std::vector<uint32_t> pixels(p, p + size_t(image_width(h)) * size_t(image_height(h)));
    image_free(h);
    return pixels;
  }

  // Loads the variant and compares it with ImageMagick's decoding of the same file.
  static void ExpectAsMagickDecodes(const Variant& v, int tolerance) {
    const std::string path = Write(v);
    magick::Rgba reference;
    ASSERT_TRUE(magick::Decode(path, reference)) << v.what;
    const std::vector<uint32_t> ours = Loaded(path);
    ASSERT_FALSE(ours.empty()) << v.what;
    EXPECT_LE(magick::MaxDifference(ours, reference), tolerance) << v.what;
    std::vector<uint32_t> decoded;
    int w = 0, h = 0;
    ASSERT_TRUE(image_decode_file(path, w, h, decoded)) << v.what;
    EXPECT_EQ(w, reference.width) << v.what;
    EXPECT_EQ(h, reference.height) << v.what;
    EXPECT_EQ(decoded, ours) << v.what;
  }
};

// Each kind is a test of its own: PNG exactly as ImageMagick decodes it, JPEG within a level.
class EveryKind : public PictureRead, public testing::WithParamInterface<Variant> {};

TEST_P(EveryKind, DecodesAsImageMagickDoes) {
  const Variant& v = GetParam();
  const bool jpeg = std::string(v.file).find(".jpg") != std::string::npos;
  ExpectAsMagickDecodes(v, jpeg ? 1 : 0);
  EXPECT_TRUE(error_log().empty());
}

std::string NameOf(const testing::TestParamInfo<Variant>& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Png, EveryKind, testing::ValuesIn(PngVariants), NameOf);
INSTANTIATE_TEST_SUITE_P(Jpeg, EveryKind, testing::ValuesIn(JpegVariants), NameOf);

// The gamma a file declares is not applied; the colours are the stored ones. (ImageMagick
// takes a file of any gamma but 1/2.2, the one every PNG above declares, as linear light and
// converts it: there the programs keep showing what the file stores, as they always have.)
TEST_F(PictureRead, APngsGammaIsNotApplied) {
  std::string rows;
  for (int y = 0; y < 2; ++y) rows += std::string("\0\x10\x80\xF0\x40\x40\x40", 7);
  for (uint32_t gamma : {100000u, 45455u, 220000u}) {
    const std::string chunk = PngChunk("gAMA", Out().be32(gamma).s);
    write_file("g.png", image_bytes::Png(2, 2, 8, 2, rows, {}, chunk));
    const std::vector<uint32_t> ours = Loaded("g.png");
    EXPECT_EQ(ours, std::vector<uint32_t>({0xFF1080F0u, 0xFF404040u, 0xFF1080F0u, 0xFF404040u}))
        << gamma;
  }
}

// ImageMagick takes every CMYK file's samples as Adobe's inverted ones, marker or not.
TEST_F(PictureRead, CmykWithoutAdobesMarkerIsReadAsImageMagickReadsIt) {
  const std::string path = Write({"CMYK", Colour, "-colorspace CMYK -quality 90", "c.jpg"});
  std::string bytes = read_file(path);
  const size_t adobe = bytes.find("\xFF\xEE");
  ASSERT_NE(adobe, std::string::npos);
  const size_t length = size_t(uint8_t(bytes[adobe + 2])) << 8 | uint8_t(bytes[adobe + 3]);
  bytes.erase(adobe, length + 2);
  write_file("plain.jpg", bytes);
  magick::Rgba reference;
  ASSERT_TRUE(magick::Decode("plain.jpg", reference));
  const std::vector<uint32_t> ours = Loaded("plain.jpg");
  ASSERT_FALSE(ours.empty());
  EXPECT_LE(magick::MaxDifference(ours, reference), 1);
}

// Chroma sampled two columns to one: the next-to-last column takes three quarters of its own
// pair's chroma (blue) and one quarter of the pair before it (red), not the other way round.
TEST_F(PictureRead, A422JpegsNextToLastColumnKeepsItsColour) {
  ASSERT_TRUE(magick::Run("-size 32x16 xc:red -fill blue -draw 'rectangle 30,0 31,15' "
                          "-quality 100 -sampling-factor 2x1 f.jpg"));
  magick::Rgba reference;
  ASSERT_TRUE(magick::Decode("f.jpg", reference));
  const std::vector<uint32_t> ours = Loaded("f.jpg");
  ASSERT_EQ(ours.size(), 32u * 16u);
  EXPECT_LE(magick::MaxDifference(ours, reference), 1);
  for (int y = 0; y < 16; ++y) {
    const uint32_t p = ours[size_t(y) * 32 + 30];
    EXPECT_GT(p & 255, 150u) << "blue at row " << y;
    EXPECT_LT(p >> 16 & 255, 80u) << "red at row " << y;
  }
}

std::vector<uint32_t> PixelsOf(Handle image) {
  const uint32_t* p = image_pixels(image);
  return std::vector<uint32_t>(p, p + size_t(image_width(image)) * size_t(image_height(image)));
}

// Previews are sampled while the rows are decoded: interlaced rows are complete only after
// the last pass, and CMYK rows are converted on the way.
TEST_F(PictureRead, APreviewDrawsWhatTheWholePictureDraws) {
  const Variant previewed[] = {
      PngVariants[19], PngVariants[21], PngVariants[4], JpegVariants[5], JpegVariants[11],
      JpegVariants[0],
  };
  struct Size {
    int w, h;
  } sizes[] = {{20, 9}, {61, 37}, {150, 80}, {1, 1}};
  const Handle screen = image_new(200, 100);
  for (const Variant& v : previewed) {
    const std::string path = Write(v);
    const Handle whole = image_load(path);
    ASSERT_LT(whole, -1) << v.what;
    for (const Size& s : sizes) {
      const Handle preview = image_load_scaled(path, s.w, s.h);
      ASSERT_LT(preview, -1) << v.what;
      std::fill(image_pixels(screen), image_pixels(screen) + 200 * 100, 0xFF336699u);
      image_put_scaled(whole, 3, 5, 3 + s.w - 1, 5 + s.h - 1, screen);
      const std::vector<uint32_t> drawn_whole = PixelsOf(screen);
      std::fill(image_pixels(screen), image_pixels(screen) + 200 * 100, 0xFF336699u);
      image_put_scaled(preview, 3, 5, 3 + s.w - 1, 5 + s.h - 1, screen);
      EXPECT_EQ(PixelsOf(screen), drawn_whole) << v.what << " at " << s.w << " x " << s.h;
      image_free(preview);
    }
    image_free(whole);
  }
}

// Each is one report-free refusal: cut short, or declaring what its bytes do not hold.
TEST_F(PictureRead, DamagedJpegsAndPngsAreRefused) {
  const std::string jpeg = read_file(Write(JpegVariants[0]));
  const std::string progressive = read_file(Write(JpegVariants[5]));
  const std::string png = read_file(Write(PngVariants[9]));
  const std::string interlaced = read_file(Write(PngVariants[19]));
  std::string corrupt = jpeg;
  corrupt[corrupt.size() / 2] = '\xFF';  // a marker in the middle of a scan
  corrupt[corrupt.size() / 2 + 1] = '\xD9';
  // A data chunk that claims 1.6 GB: refused by its length alone, nothing reserved for it.
  const std::string huge_data = std::string("\x89PNG\r\n\x1a\n", 8) +
                                PngChunk("IHDR", Out().be32(16).be32(16).u8(8).u8(6).be16(0).u8(0).s) +
                                Out().be32(0x60000000).raw("IDAT").raw(std::string(32, 'x')).s +
                                PngChunk("IEND", "");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"baseline JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
      {"baseline JPEG without its end", jpeg.substr(0, jpeg.size() - 2)},
      {"progressive JPEG cut in half", progressive.substr(0, progressive.size() / 2)},
      {"JPEG ending in the middle of a scan", corrupt},
      {"JPEG header alone", jpeg.substr(0, 200)},
      {"PNG cut in half", png.substr(0, png.size() / 2)},
      {"interlaced PNG cut in half", interlaced.substr(0, interlaced.size() / 2)},
      {"PNG data chunk claiming 1.6 GB", huge_data},
  };
  for (const auto& c : cases) {
    write_file("d.img", c.bytes);
    EXPECT_EQ(image_load("d.img"), -1) << c.what;
    EXPECT_EQ(image_load_scaled("d.img", 5, 5), -1) << c.what;
  }
  EXPECT_TRUE(error_log().empty());
}

// No side longer than 32768 is taken, however plausible the rest: a reader's rows stay small.
TEST_F(PictureRead, NoSideLongerThan32768IsTaken) {
  for (int side : {32768, 32769}) {
    const std::string rows = '\0' + std::string(size_t(side), '\x40');
    write_file("wide.png", image_bytes::Png(side, 1, 8, 0, rows));
    write_file("tall.png", image_bytes::Png(1, side, 8, 0, image_bytes::Bytes("\0\x40") +
                                                           std::string(size_t(side - 1) * 2, '\0')));
    image_bytes::JpegShape shape;
    shape.width = side;
    shape.height = 8;
    write_file("wide.jpg", image_bytes::Jpeg(shape));
    for (const char* name : {"wide.png", "tall.png", "wide.jpg"}) {
      const Handle h = image_load(name);
      EXPECT_EQ(h < -1, side == 32768) << name << " " << side;
      if (h < -1) image_free(h);
    }
  }
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
