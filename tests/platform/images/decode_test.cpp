// Loading a picture: every pixel as ImageMagick decodes it, whatever channel count the file
// holds; the preview made at the size it is shown draws exactly what the
// whole picture draws there; and the budget for the pixels of images held at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/backend.h"
#include "platform/image_store.h"
#include "platform/images/raster.h"
#include "tests/platform/image_bytes.h"
#include "tests/support/magick.h"
#include "tests/support/temp_folder.h"

namespace {

using image_bytes::Out;
using image_bytes::PngChunk;

constexpr int W = 37, H = 23;

// One sample of a busy pattern: every value occurs, alpha included (0, 255 and between).
uint8_t Sample(int x, int y, int channel) {
  return uint8_t((x * 7 + y * 13 + channel * 101 + x * y) * 37 >> 2);
}

std::vector<uint8_t> Samples(int channels) {
  std::vector<uint8_t> s;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < channels; ++c) s.push_back(Sample(x, y, c));
  return s;
}

// A PNG of W by H pixels of the given depth and colour type, `row_bytes` sample bytes a row
// taken from Sample, and the chunks given between its header and its data.
std::string Png(int depth, int colour, int row_bytes, const std::string& before_data = "") {
  std::string rows;
  for (int y = 0; y < H; ++y) {
    rows += '\0';
    for (int i = 0; i < row_bytes; ++i) rows += char(Sample(i, y, 0));
  }
  return image_bytes::Png(W, H, depth, colour, rows, {}, before_data);
}

std::string Palette(int entries) {
  std::string p;
  for (int i = 0; i < entries * 3; ++i) p += char(Sample(i, 7, 1));
  return PngChunk("PLTE", p);
}

std::string Alphas(int entries) {
  std::string a;
  for (int i = 0; i < entries; ++i) a += char(Sample(i, 3, 3));
  return PngChunk("tRNS", a);
}

// A GIF of W by H pixels over a four-colour table, colour 2 transparent, written with a clear
// code before every second pixel so that every code keeps three bits.
std::string Gif() {
  Out g;
  g.raw("GIF89a").le16(W).le16(H).u8(0xF1).u8(0).u8(0);
  for (int i = 0; i < 12; ++i) g.u8(Sample(i, 1, 2));
  g.u8(0x21).u8(0xF9).u8(4).u8(1).le16(0).u8(2).u8(0);
  g.u8(0x2C).le16(0).le16(0).le16(W).le16(H).u8(0).u8(2);
  std::string codes;
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](unsigned code) {
    bits |= code << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) codes += char(bits & 255);
  };
  for (int i = 0; i < W * H; ++i) {
    if (i % 2 == 0) put(4);
    put(Sample(i % W, i / W, 0) & 3);
  }
  put(5);
  if (count > 0) codes += char(bits & 255);
  for (size_t at = 0; at < codes.size(); at += 255) {
    const std::string block = codes.substr(at, 255);
    g.u8(unsigned(block.size())).raw(block);
  }
  return g.u8(0).u8(0x3B).s;
}

int WritePng(const char* path, int w, int h, int n, const void* data) {
  return stbi_write_png(path, w, h, n, data, w * n);
}
int WriteBmp(const char* path, int w, int h, int n, const void* data) {
  return stbi_write_bmp(path, w, h, n, data);
}
int WriteJpeg(const char* path, int w, int h, int n, const void* data) {
  return stbi_write_jpg(path, w, h, n, data, 90);
}

const uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

std::vector<uint32_t> PixelsOf(Handle image) {
  const uint32_t* p = image_pixels(image);
  return std::vector<uint32_t>(p, p + size_t(image_width(image)) * size_t(image_height(image)));
}

struct Picture {
  const char* what;
  std::string bytes;
  bool jpeg = false;
};

class ImageDecode : public TempFolder {
 protected:
  void TearDown() override {
    images_reset();
    TempFolder::TearDown();
  }

  static std::string Written(int (*write)(const char*, int, int, int, const void*), int channels) {
    const std::vector<uint8_t> s = Samples(channels);
    write("w.tmp", W, H, channels, s.data());
    const std::string bytes = read_file("w.tmp");
    std::remove("w.tmp");
    return bytes;
  }

  static std::vector<Picture> Pictures() {
    return {
        {"grey PNG", Png(8, 0, W)},
        {"grey and alpha PNG", Png(8, 4, 2 * W)},
        {"RGB PNG", Png(8, 2, 3 * W)},
        {"RGBA PNG", Png(8, 6, 4 * W)},
        {"grey PNG with a transparent shade", Png(8, 0, W, PngChunk("tRNS", Out().be16(37).s))},
        {"RGB PNG with a transparent colour",
         Png(8, 2, 3 * W, PngChunk("tRNS", Out().be16(37).be16(0).be16(200).s))},
        {"4-bit grey PNG", Png(4, 0, (W + 1) / 2)},
        {"16-bit RGBA PNG", Png(16, 6, 8 * W)},
        {"palette PNG", Png(8, 3, W, Palette(256))},
        {"palette PNG with alphas", Png(8, 3, W, Palette(256) + Alphas(200))},
        {"2-bit palette PNG", Png(2, 3, (W + 3) / 4, Palette(4))},
        {"written grey PNG", Written(WritePng, 1)},
        {"written RGBA PNG", Written(WritePng, 4)},
        {"24-bit BMP", Written(WriteBmp, 3)},
        {"32-bit BMP", Written(WriteBmp, 4)},
        {"GIF with a transparent colour", Gif()},
        {"grey JPEG", Written(WriteJpeg, 1), true},
        {"colour JPEG", Written(WriteJpeg, 3), true},
    };
  }
};

// JPEGs within one level, everything else exactly.
TEST_F(ImageDecode, EveryPixelIsWhatImageMagickDecodes) {
  for (const Picture& p : Pictures()) {
    write_file("p.img", p.bytes);
    magick::Rgba reference;
    ASSERT_TRUE(magick::Decode("p.img", reference)) << p.what;
    const Handle image = image_load("p.img");
    ASSERT_LT(image, -1) << p.what;
    EXPECT_EQ(image_width(image), W) << p.what;
    EXPECT_EQ(image_height(image), H) << p.what;
    const std::vector<uint32_t> loaded = PixelsOf(image);
    image_free(image);
    EXPECT_LE(magick::MaxDifference(loaded, reference), p.jpeg ? 1 : 0) << p.what;
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(image_decode_file("p.img", w, h, argb)) << p.what;
    EXPECT_EQ(argb, loaded) << p.what;
    const Handle from_bytes = image_load_bytes(Data(p.bytes), p.bytes.size());
    ASSERT_LT(from_bytes, -1) << p.what;
    EXPECT_EQ(image_width(from_bytes), W) << p.what;
    EXPECT_EQ(PixelsOf(from_bytes), loaded) << p.what;
    image_free(from_bytes);
  }
}

// Bytes in memory are judged as a file of them is: what does not decode whole, or declares
// more pixels than its bytes could hold, is -1, with no report.
TEST_F(ImageDecode, PictureBytesThatDoNotDecodeAreMinusOne) {
  const std::string png = Png(8, 6, 4 * W);
  std::string wide = png;
  wide[16] = char(0x40);  // a width of over a million pixels in the same few bytes
  const std::string cases[] = {"", "not a picture", png.substr(0, png.size() / 2), wide};
  for (const std::string& bytes : cases) {
    EXPECT_EQ(image_load_bytes(Data(bytes), bytes.size()), -1) << bytes.size();
    EXPECT_EQ(image_load_bytes(Data(bytes), bytes.size(), IMAGE_HARDWARE), -1) << bytes.size();
  }
  EXPECT_EQ(image_bytes_held(), 0);
  EXPECT_TRUE(error_log().empty());
  const Handle hardware = image_load_bytes(Data(png), png.size(), IMAGE_HARDWARE);
  ASSERT_LE(hardware, HARDWARE_FIRST);
  EXPECT_EQ(image_get(hardware)->mode, IMAGE_HARDWARE);
}

// The screen behind the preview is not one colour, and the pictures have translucent pixels:
// a preview that blended anything in advance would show.
TEST_F(ImageDecode, APreviewMadeAtItsSizeDrawsWhatTheWholePictureDraws) {
  struct Size {
    int w, h;
  } sizes[] = {{245, 319}, {10, 7}, {W, H}, {W - 1, H + 1}, {1, 1}};
  const Handle screen = image_new(400, 400);
  for (int i = 0; i < 400 * 400; ++i)
    image_pixels(screen)[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const std::vector<uint32_t> backdrop = PixelsOf(screen);
  for (const char* what : {"RGBA PNG", "GIF with a transparent colour", "colour JPEG"}) {
    for (const Picture& p : Pictures())
      if (std::string(p.what) == what) write_file("p.img", p.bytes);
    const Handle whole = image_load("p.img");
    ASSERT_LT(whole, -1) << what;
    for (const Size& s : sizes) {
      const Handle preview = image_load_scaled("p.img", s.w, s.h);
      ASSERT_LT(preview, -1) << what;
      EXPECT_EQ(image_width(preview), s.w);
      EXPECT_EQ(image_height(preview), s.h);
      std::copy(backdrop.begin(), backdrop.end(), image_pixels(screen));
      image_put_scaled(whole, 13, 17, 13 + s.w - 1, 17 + s.h - 1, screen);
      const std::vector<uint32_t> drawn_whole = PixelsOf(screen);
      std::copy(backdrop.begin(), backdrop.end(), image_pixels(screen));
      image_put_scaled(preview, 13, 17, 13 + s.w - 1, 17 + s.h - 1, screen);
      EXPECT_EQ(PixelsOf(screen), drawn_whole) << what << " at " << s.w << " x " << s.h;
      image_free(preview);
    }
    image_free(whole);
  }
}

TEST_F(ImageDecode, LoadedAsAHardwareImageItIsWhatACopyInThatModeGives) {
  write_file("p.png", Png(8, 6, 4 * W));
  const Handle loaded = image_load("p.png");
  const Handle copied = image_copy(loaded, IMAGE_HARDWARE);
  const Handle hardware = image_load("p.png", IMAGE_HARDWARE);
  ASSERT_LE(hardware, HARDWARE_FIRST);
  EXPECT_GE(hardware, HARDWARE_LAST);
  EXPECT_EQ(image_pixel_size(hardware), 4);
  EXPECT_EQ(PixelsOf(hardware), PixelsOf(copied));
  EXPECT_EQ(image_get(hardware)->mode, IMAGE_HARDWARE);
  EXPECT_EQ(image_load("missing.png", IMAGE_HARDWARE), -1);
}

TEST_F(ImageDecode, APreviewOfWhatDoesNotLoadIsMinusOne) {
  write_file("junk.png", "not a picture");
  EXPECT_EQ(image_load_scaled("junk.png", 10, 10), -1);
  EXPECT_EQ(image_load_scaled("missing.png", 10, 10), -1);
  EXPECT_EQ(image_load_scaled("", 10, 10), -1);
  write_file("p.png", Png(8, 6, 4 * W));
  EXPECT_EQ(image_load_scaled("p.png", 0, 10), -1);
  EXPECT_EQ(image_load_scaled("p.png", 10, -1), -1);
  EXPECT_TRUE(error_log().empty());
}

// A picture of W x H takes W * H * 4 bytes; the budget here holds two and a half of them.
class ImageBudget : public ImageDecode {
 protected:
  void SetUp() override {
    ImageDecode::SetUp();
    write_file("p.png", Png(8, 6, 4 * W));
    image_budget_set(int64_t(W) * H * 4 * 5 / 2);
  }
};

TEST_F(ImageBudget, APictureThatWouldPassTheBudgetIsRefusedUntilOthersAreFreed) {
  const Handle first = image_load("p.png"), second = image_load("p.png");
  ASSERT_LT(first, -1);
  ASSERT_LT(second, -1);
  EXPECT_EQ(image_load("p.png"), -1);
  EXPECT_EQ(image_load_scaled("p.png", 2, 2), -1);
  EXPECT_TRUE(error_log().empty());
  image_free(first);
  const Handle third = image_load("p.png");
  EXPECT_LT(third, -1);
  EXPECT_EQ(PixelsOf(third), PixelsOf(second));
}

TEST_F(ImageBudget, PictureBytesInMemoryCountAsTheFileOfThemDoes) {
  const std::string png = read_file("p.png");
  const Handle first = image_load_bytes(Data(png), png.size());
  ASSERT_LT(first, -1);
  ASSERT_LT(image_load("p.png"), -1);
  EXPECT_EQ(image_load_bytes(Data(png), png.size()), -1);
  image_free(first);
  EXPECT_LT(image_load_bytes(Data(png), png.size()), -1);
  EXPECT_TRUE(error_log().empty());
}

TEST_F(ImageBudget, MadeAndCopiedImagesCountToo) {
  const Handle made = image_new(W, H);
  const Handle copied = image_copy(made, IMAGE_HARDWARE);
  ASSERT_LT(copied, -1);
  EXPECT_EQ(image_load("p.png"), -1);
  image_free(copied);
  EXPECT_LT(image_load("p.png"), -1);
}

TEST_F(ImageBudget, APreviewHoldsOnlyItsOwnPixels) {
  std::vector<Handle> previews;
  for (int i = 0; i < 20; ++i) previews.push_back(image_load_scaled("p.png", 4, 4));
  for (Handle h : previews) EXPECT_LT(h, -1);
  EXPECT_LT(image_load("p.png"), -1);
}

// Large pictures leave the budget's last 256th to small ones: the program's own icons and
// spinner still load when textures have taken the rest.
TEST_F(ImageBudget, SmallPicturesStillLoadWhereLargeOnesNoLongerDo) {
  image_budget_set(int64_t(1) << 20);
  const std::vector<uint8_t> small(8 * 8 * 4, 0x7F);
  stbi_write_png("small.png", 8, 8, 4, small.data(), 8 * 4);
  image_new(256, 1020);  // 4096 bytes left, all of them the part kept for small pictures
  EXPECT_EQ(image_load("p.png"), -1);
  EXPECT_LT(image_load("small.png"), -1);
  EXPECT_EQ(image_bytes_held(), int64_t(256) * 1020 * 4 + int64_t(small.size()));
}

// A test's small budget ends with the reset that starts the next test.
TEST_F(ImageBudget, ResetGivesBackTheWholeBudget) {
  image_new(W, H);
  image_new(W, H);
  images_reset();
  EXPECT_EQ(image_bytes_held(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_LT(image_load("p.png"), -1) << i;
}

}  // namespace
