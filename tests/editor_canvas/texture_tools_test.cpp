// Turning the current texture about its centre, and the names of the texture files the
// editor makes itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/canvas/texture_tools.h"
#include "editor/model/model.h"
#include "support/temp_folder.h"

namespace {

// Each test builds on TempFolder's setup, then clears the model and sets a new 1024 by 768 screen
// image before any texture is made.
class TextureTools : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ModelClear();
    screen_set(image_new(1024, 768));
  }
  // Every pixel names its own column and row: 0xFF, 0, column, row.
  static Handle CoordinateTexture(int w, int h) {
    const Handle t = image_new(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixel_set_on(t, x, y, 0xFF000000u | x << 8 | y);
    return t;
  }
  static void pixel_set_on(Handle image, int x, int y, Color c) {
    // The index is row-major, y times width plus x, and y is widened to size_t before the
    // multiply.
    image_pixels(image)[static_cast<size_t>(y) * image_width(image) + x] = c;
  }
  static Handle Turned(Handle texture, float angle) {
    // RotateCurrentTexture works on whatever CurrentTexture holds, so the handle is stored there,
    // as a float, before each turn.
    CurrentTexture = static_cast<float>(texture);
    return RotateCurrentTexture(angle);
  }
  static int SourceX(Color c) { return static_cast<int>(c >> 8 & 0xFF); }
  static int SourceY(Color c) { return static_cast<int>(c & 0xFF); }
};

}  // namespace

TEST_F(TextureTools, AQuarterTurnPutsTheTopEdgeAlongTheLeftEdge) {
  const Handle t = CoordinateTexture(64, 64);
  const Handle r = Turned(t, 90);
  ASSERT_EQ(image_width(r), 64);
  ASSERT_EQ(image_height(r), 64);
  // Corners land at P0 (0, 64), P1 (64, 64), P2 (64, 0), P3 (0, 0): source (x, y) goes to
  // about (y, 64 - x), so the top-left corner ends at the bottom left.
  for (auto [dx, dy] : {std::pair{2, 60}, {60, 60}, {60, 3}, {3, 3}, {32, 32}, {10, 50}}) {
    const Color c = pixel_get(r, dx, dy);
    ASSERT_EQ(c >> 24, 0xFFu) << dx << "," << dy;
    // Destination (2, 60) should hold source y about 2 * 63 / 64 = 1.97 and source x about 4 * 63
    // / 64 = 3.94. The 1.5 tolerance allows for rounding in sampling.
    EXPECT_NEAR(SourceY(c), dx * 63.0 / 64, 1.5) << dx << "," << dy;
    EXPECT_NEAR(SourceX(c), (64 - dy) * 63.0 / 64, 1.5) << dx << "," << dy;
  }
  // The turn returns a new image and leaves CurrentTexture naming the original.
  EXPECT_EQ(CurrentTexture, static_cast<float>(t));
}

TEST_F(TextureTools, NoTurnOfAnOddWidthCopiesOneToOne) {
  const Handle t = CoordinateTexture(5, 7);
  const Handle r = Turned(t, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixel_get(r, x, y), pixel_get(t, x, y)) << x << "," << y;
}

TEST_F(TextureTools, NoTurnOfAnEvenWidthSpreadsTheColumnsOnePastTheCanvas) {
  const Handle t = CoordinateTexture(4, 4);
  const Handle r = Turned(t, 0);
  EXPECT_EQ(pixel_get(r, 0, 0), pixel_get(t, 0, 0));
  // Four source columns over destination columns 0 to 4: the canvas's last column shows a
  // source column before the last.
  EXPECT_LT(SourceX(pixel_get(r, 3, 1)), 3);
}

TEST_F(TextureTools, AnEighthTurnLeavesTheCanvasCornersTransparent) {
  const Handle t = CoordinateTexture(32, 32);
  // The four canvas corners lie outside the turned 32 by 32 square, so they stay fully
  // transparent, while the centre is still covered.
  const Handle r = Turned(t, 45);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(pixel_get(r, x, y), 0x00000000u) << x << "," << y;
  EXPECT_EQ(pixel_get(r, 16, 16) >> 24, 0xFFu);
}

TEST_F(TextureTools, AWideTextureTurnedKeepsItsCanvasAndShowsItsMiddle) {
  const Handle t = CoordinateTexture(40, 20);
  const Handle r = Turned(t, 90);
  ASSERT_EQ(image_width(r), 40);
  ASSERT_EQ(image_height(r), 20);
  // The picture turned a quarter is 20 wide and centred on the 40-wide canvas, covering about
  // columns 10 to 30. Columns 1 and 38 lie outside it, and column 20 shows source column 20.
  EXPECT_EQ(pixel_get(r, 1, 10), 0x00000000u);   // beside the turned picture
  EXPECT_EQ(pixel_get(r, 38, 10), 0x00000000u);
  const Color middle = pixel_get(r, 20, 10);
  EXPECT_EQ(middle >> 24, 0xFFu);
  EXPECT_NEAR(SourceX(middle), 20, 1.5);
}

TEST_F(TextureTools, TransparentTexturePixelsStayTransparentAndTheDestinationIsKept) {
  const Handle t = image_new(8, 8);  // every pixel 0x00000000
  const Handle before = dest_get();
  const Handle r = Turned(t, 30);
  // Rotating must put the drawing destination back as it found it.
  EXPECT_EQ(dest_get(), before);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel_get(r, x, y), 0u);
  EXPECT_NE(r, t);
}

TEST_F(TextureTools, NextFileNameIsTheFirstFreeNumber) {
  // The expected path uses backslashes and a lower-case folder, even though the test writes its
  // files into "TEXTURES".
  const std::string folder = dir_current() + "\\textures\\";
  struct Case {
    std::vector<int> present;
    int expected;
  };
  // The name takes the lowest free number, not one past the highest. {0, 2} gives 1, and {1} gives
  // 0.
  for (const Case& c : {Case{{}, 0}, Case{{0, 1}, 2}, Case{{0, 2}, 1}, Case{{1}, 0}}) {
    // The folder is emptied for every case, so files left by one case cannot change the next.
    std::filesystem::remove_all("TEXTURES");
    std::filesystem::create_directory("TEXTURES");
    for (int n : c.present)
      write_file("TEXTURES/Rotated_texture " + std::to_string(n) + ".PNG", "x");
    EXPECT_EQ(NextRotatedTextureFile(),
              folder + "Rotated_texture " + std::to_string(c.expected) + ".PNG");
  }
}

TEST_F(TextureTools, NextFileNameMakesAMissingTextureFolderSoTheSaveSucceeds) {
  ASSERT_FALSE(dir_exists("TEXTURES"));
  const std::string name = NextRotatedTextureFile();
  EXPECT_EQ(name, dir_current() + "\\textures\\Rotated_texture 0.PNG");
  EXPECT_TRUE(dir_exists("TEXTURES"));
  const Handle t = image_new(4, 4);
  // image_save returns -1 here when the save works. Once the file exists, the next free number
  // becomes 1.
  EXPECT_EQ(image_save(name, t, 0, 0, 4, 4), -1);
  EXPECT_TRUE(file_exists(name));
  EXPECT_EQ(NextRotatedTextureFile(), dir_current() + "\\textures\\Rotated_texture 1.PNG");
}

TEST_F(TextureTools, NextFileNameFindsTheFolderWhateverItsCase) {
  std::filesystem::create_directory("textures");
  // A lower-case folder and file name are still counted, so 0 is taken.
  write_file("textures/rotated_texture 0.png", "x");
  EXPECT_EQ(NextRotatedTextureFile(), dir_current() + "\\textures\\Rotated_texture 1.PNG");
  // If a "TEXTURES" exists, it must be the same folder, so no second folder is made beside
  // "textures".
  EXPECT_FALSE(std::filesystem::exists("TEXTURES") &&
               !std::filesystem::equivalent("TEXTURES", "textures"));
}
