// A hardware image counts against the image budget with what the display keeps of it as a
// texture from the moment the display makes it (when the image is first drawn) until the image
// is freed, when the display is told to let the texture go; until then each load keeps room for
// the texture to come.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int Side = 64;
constexpr int64_t PixelBytes = int64_t(Side) * Side * 4;

// A display that keeps one more copy of each hardware image's pixels.
int64_t OneCopy(int width, int height) { return int64_t(width) * height * 4; }

std::vector<Handle> freed;
void RecordFreed(Handle image) { freed.push_back(image); }

class TextureBudget : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    saved_ = backend();
    backend().texture_bytes = OneCopy;
    backend().hardware_freed = RecordFreed;
    freed.clear();
    const Handle image = image_new(Side, Side);
    image_save("p.png", image, 0, 0, Side - 1, Side - 1);
    image_free(image);
  }
  void TearDown() override {
    backend_install(saved_);
    TempFolder::TearDown();
  }
  Backend saved_{};
};

TEST_F(TextureBudget, AHardwareImageCountsItsTextureFromWhenItIsMadeUntilFreed) {
  const int64_t before = image_bytes_held();
  const Handle loaded = image_load("p.png", IMAGE_HARDWARE);
  const Handle soft = image_load("p.png");
  const Handle copied = image_copy(soft, IMAGE_HARDWARE);
  ASSERT_LT(loaded, -1);
  ASSERT_LT(soft, -1);
  ASSERT_LT(copied, -1);
  EXPECT_EQ(image_bytes_held() - before, 3 * PixelBytes) << "no texture made yet";
  image_texture_made(loaded, PixelBytes / 2);
  EXPECT_EQ(image_bytes_held() - before, 3 * PixelBytes + PixelBytes / 2);
  image_texture_made(loaded, PixelBytes);  // made anew, for a display made anew: not twice
  image_texture_made(soft - 1000, PixelBytes);  // no image: nothing
  EXPECT_EQ(image_bytes_held() - before, 4 * PixelBytes);
  image_free(copied);
  image_free(soft);
  EXPECT_EQ(freed, std::vector<Handle>{copied}) << "the display is told of hardware images only";
  EXPECT_EQ(image_bytes_held() - before, 2 * PixelBytes);
  image_free(loaded);
  EXPECT_EQ(image_bytes_held(), before);
}

// Room for three and a half pictures' pixels: after one hardware image, the rest holds no
// second one, yet a picture without a texture still fits.
TEST_F(TextureBudget, AHardwareImageLoadsOnlyWhereItsTextureFitsToo) {
  image_budget_set(image_bytes_held() + PixelBytes * 7 / 2);
  ASSERT_LT(image_load("p.png", IMAGE_HARDWARE), -1);
  EXPECT_EQ(image_load("p.png", IMAGE_HARDWARE), -1);
  EXPECT_LT(image_load("p.png"), -1);
  EXPECT_TRUE(error_log().empty()) << "the caller reports a picture that does not load";
}

// Once its texture is made, a hardware image counts what the display says it keeps, and the room
// kept for the texture to come is given back: a display that keeps less leaves room for more.
TEST_F(TextureBudget, AMadeTextureCountsWhatTheDisplayKeepsInsteadOfTheRoomKeptForIt) {
  image_budget_set(image_bytes_held() + PixelBytes * 7 / 2);
  const Handle first = image_load("p.png", IMAGE_HARDWARE);
  ASSERT_LT(first, -1);
  image_texture_made(first, 0);
  EXPECT_LT(image_load("p.png", IMAGE_HARDWARE), -1);
}

}  // namespace
