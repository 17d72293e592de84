// Picture bytes loaded within a longest side: a picture within it exactly as image_load_bytes
// loads it, a larger one halved until both its sides fit, showing what the whole picture drawn
// scaled to that size shows; the budget asked only for what the load holds, and a declared size
// past the pictures' limits refused before anything is decoded, whatever the side.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "tests/platform/image_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

std::vector<uint32_t> PixelsOf(Handle image) {
  const uint32_t* p = image_pixels(image);
  return std::vector<uint32_t>(p, p + size_t(image_width(image)) * size_t(image_height(image)));
}

// An opaque RGB PNG of a busy pattern: no two neighbours alike, so a pixel taken from the wrong
// place shows.
std::string Picture(int w, int h) {
  std::string rows;
  for (int y = 0; y < h; ++y) {
    rows += '\0';
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rows += char((x * 7 + y * 13 + c * 101 + x * y) * 37 >> 2);
  }
  return image_bytes::Png(w, h, 8, 2, rows, {});
}

Handle Fitted(const std::string& bytes, int side, int mode = IMAGE_32) {
  return image_load_bytes_fitted(Data(bytes), bytes.size(), mode, side);
}

class FittedLoad : public TempFolder {
 protected:
  void TearDown() override {
    images_reset();
    TempFolder::TearDown();
  }
};

TEST_F(FittedLoad, APictureIsHalvedUntilBothSidesAreWithinTheSide) {
  const struct {
    int w, h, side, fitted_w, fitted_h;
  } cases[] = {
      {40, 30, 40, 40, 30},   // within: as it is
      {40, 30, 1000, 40, 30},
      {41, 30, 40, 20, 15},   // one side past by one pixel
      {160, 40, 32, 20, 5},   // three halvings, the aspect kept
      {40, 160, 32, 5, 20},
      {300, 2, 16, 9, 1},     // a side halved below one pixel keeps one
      {33, 33, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " within " << c.side);
    const std::string bytes = Picture(c.w, c.h);
    const Handle fitted = Fitted(bytes, c.side);
    ASSERT_LT(fitted, -1);
    ASSERT_EQ(image_width(fitted), c.fitted_w);
    ASSERT_EQ(image_height(fitted), c.fitted_h);
    const Handle whole = image_load_bytes(Data(bytes), bytes.size());
    if (c.fitted_w == c.w) {
      EXPECT_EQ(PixelsOf(fitted), PixelsOf(whole));
    } else {
      const Handle drawn = image_new(c.fitted_w, c.fitted_h);
      image_put_scaled(whole, 0, 0, c.fitted_w - 1, c.fitted_h - 1, drawn);
      EXPECT_EQ(PixelsOf(fitted), PixelsOf(drawn));
      image_free(drawn);
    }
    image_free(whole);
    image_free(fitted);
  }
  EXPECT_EQ(image_bytes_held(), 0);
  EXPECT_TRUE(error_log().empty());
}

TEST_F(FittedLoad, AHardwareImageIsFittedAlike) {
  const std::string bytes = Picture(64, 16);
  const Handle fitted = Fitted(bytes, 32, IMAGE_HARDWARE);
  ASSERT_LE(fitted, HARDWARE_FIRST);
  EXPECT_EQ(image_width(fitted), 32);
  EXPECT_EQ(image_height(fitted), 8);
}

// The whole picture's pixels are never made: a picture whose pixels would pass the budget loads
// fitted where the smaller image fits. A reader that holds the whole picture's coefficients
// beside its rows (a progressive JPEG) needs the room for them as well.
TEST_F(FittedLoad, OnlyWhatTheLoadHoldsIsAskedOfTheBudget) {
  const std::string png = Picture(256, 256);
  image_budget_set(64 * 64 * 4 * 2);
  EXPECT_EQ(image_load_bytes(Data(png), png.size()), -1);
  EXPECT_TRUE(image_refused_for_memory());
  const Handle fitted = Fitted(png, 64);
  ASSERT_LT(fitted, -1);
  EXPECT_FALSE(image_refused_for_memory());
  EXPECT_EQ(image_bytes_held(), 64 * 64 * 4);
  EXPECT_EQ(Fitted(png, 64), -1) << "no room for a second one";
  EXPECT_TRUE(image_refused_for_memory());

  image_bytes::JpegShape shape;
  shape.width = shape.height = 512;
  const std::string sequential = image_bytes::Jpeg(shape);
  shape.progressive = true;
  const std::string progressive = image_bytes::Jpeg(shape);
  const int64_t coefficients = int64_t(512 / 8) * (512 / 8) * 64 * 2;
  image_budget_set(image_bytes_held() + coefficients / 2);
  const Handle from_sequential = Fitted(sequential, 64);
  EXPECT_LT(from_sequential, -1);
  EXPECT_EQ(Fitted(progressive, 64), -1);
  EXPECT_TRUE(image_refused_for_memory());
  image_budget_set(image_bytes_held() + coefficients * 2);
  const Handle from_progressive = Fitted(progressive, 64);
  ASSERT_LT(from_progressive, -1);
  EXPECT_EQ(PixelsOf(from_progressive), PixelsOf(from_sequential)) << "both flat mid-grey";
  EXPECT_TRUE(error_log().empty());
}

// A few bytes may declare a picture no file of them can hold, or one past what any picture
// may be: such a file is refused as it is at its own size, never let through as a small one.
TEST_F(FittedLoad, DeclaredSizesPastThePicturesLimitsAreRefusedBeforeDecoding) {
  const auto jpeg = [](int w, int h, int coded_blocks) {
    image_bytes::JpegShape shape;
    shape.width = w;
    shape.height = h;
    shape.progressive = true;
    shape.coded_blocks = coded_blocks;
    return image_bytes::Jpeg(shape);
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"more pixels than any picture has", jpeg(9000, 9000, -1)},
      {"a side longer than any picture has", jpeg(40000, 8, -1)},
      {"far more pixels than its bytes can give", jpeg(8000, 8000, 64)},
  };
  image_budget_set(int64_t(1) << 40);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Fitted(c.bytes, 64), -1);
    EXPECT_FALSE(image_refused_for_memory());
    EXPECT_EQ(image_bytes_held(), 0);
  }
  EXPECT_EQ(Fitted(Picture(8, 8), 0), -1);
  EXPECT_EQ(Fitted("", 64), -1);
}

}  // namespace
