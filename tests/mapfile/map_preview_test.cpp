// The map preview's picture: boxes per layer and the three text lines under them.
#include <gtest/gtest.h>

#include "mapfile/mapfile.h"
#include "tests/mapfile/map_test_support.h"

namespace {

// Opaque white, opaque yellow, and the colour of the preview's text lines.
constexpr uint32_t kWhite = 0xFFFFFFFF, kYellow = 0xFFFFFF00, kText = 0xFF64FFFF;

class MapPreviewTest : public MapFolderTest {
 protected:
  // A 320 by 200 screen is set before each test, so that ScreenTouched can see anything the
  // preview prints there.
  void SetUp() override {
    MapFolderTest::SetUp();
    screen_ = image_new(320, 200);
    screen_set(screen_);
  }
  // A picture's pixels, with the handle freed.
  struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
  };
  static Picture Take(Handle image) {
    Picture p;
    p.w = image_width(image);
    p.h = image_height(image);
    const uint32_t* data = image_pixels(image);
    p.px.assign(data, data + size_t(p.w) * p.h);
    image_free(image);
    return p;
  }
  // True once any screen pixel is no longer zero, that is, once something has been drawn on the
  // screen.
  bool ScreenTouched() {
    const uint32_t* data = image_pixels(screen_);
    for (int i = 0; i < 320 * 200; ++i)
      if (data[i] != 0) return true;
    return false;
  }
  Handle screen_ = 0;
};

TEST_F(MapPreviewTest, ExampleMapBoxesAndSize) {
  std::vector<int32_t> wall(6, -1), empty(6, -1);
  wall[5] = 1;
  WriteFile("x.map", MakeMap({{"a.png", std::string(100, 'q')}}, 1, 3, 2, wall, empty, empty));
  Handle h = MapPreview("x.map");
  ASSERT_LT(h, -1);
  Picture p = Take(h);
  // Each cell is five pixels across, so 3 cells give 15; the height is 2 * 5 rows plus 70 for the
  // text lines, which makes 80.
  ASSERT_EQ(p.w, 15);
  ASSERT_EQ(p.h, 80);
  // In the top 15 rows only the box of the wall at file cell (2, 1) is white, and everything else
  // stays transparent.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      bool inside = x >= 10 && x <= 14 && y >= 5 && y <= 10;
      EXPECT_EQ(p.at(x, y), inside ? kWhite : 0u) << x << "," << y;
    }
  // The picture is drawn off screen and leaves the screen blank.
  EXPECT_FALSE(ScreenTouched());
}

TEST_F(MapPreviewTest, LayersStackWallOverFloorAndCeilingBlendsOnTop) {
  // Four cells in a row: wall+floor, floor only, ceiling only, wall+floor+ceiling.
  std::vector<int32_t> wall{1, -1, -1, 1}, floor{1, 1, -1, 1}, ceiling{-1, -1, 1, 7};
  WriteFile("x.map", MakeMap({{"a.png", "xy"}}, 7, 4, 1, wall, floor, ceiling));
  Picture p = Take(MapPreview("x.map"));
  // Four cells in one row give a width of 20 and a height of 5 + 70.
  ASSERT_EQ(p.w, 20);
  ASSERT_EQ(p.h, 75);
  // A wall hides the floor under it, and floor alone shows yellow.
  EXPECT_EQ(p.at(2, 2), kWhite);
  EXPECT_EQ(p.at(7, 2), kYellow);
  // The ceiling is a red with alpha 0x32, tested alone over nothing and over the white wall.
  uint32_t red_alone = p.at(12, 2), red_over_white = p.at(17, 2);
  EXPECT_EQ(red_alone >> 24, 0x32u);  // blended over transparent black
  EXPECT_GT((red_alone >> 16) & 0xFF, 0u);
  EXPECT_EQ(red_alone & 0xFFFF, 0u);
  EXPECT_EQ((red_over_white >> 16) & 0xFF, 0xFFu);  // white under translucent red
  EXPECT_LT(red_over_white & 0xFF, 0xFFu);
  EXPECT_GT(red_over_white & 0xFF, 0u);
}

TEST_F(MapPreviewTest, TextLinesStandUnderTheGrid) {
  std::vector<int32_t> none(100 * 100, -1);
  WriteFile("x.map", MakeMap({{"a.png", "x"}}, 0, 100, 100, none, none, none));
  Picture p = Take(MapPreview("x.map"));
  // 100 by 100 cells give 500 by 500 pixels, then three text lines of 16 rows, 20 apart, starting
  // 5 below the grid: 500 + 70.
  ASSERT_EQ(p.w, 500);
  ASSERT_EQ(p.h, 570);
  auto text_rows = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < p.w; ++x) n += p.at(x, y) == kText;
    return n;
  };
  EXPECT_EQ(text_rows(0, 505), 0);
  EXPECT_GT(text_rows(505, 521), 0);
  EXPECT_GT(text_rows(525, 541), 0);
  EXPECT_GT(text_rows(545, 561), 0);
  // Keep-background mode: everything but the letters stays transparent.
  for (uint32_t v : p.px) EXPECT_TRUE(v == 0 || v == kText);
}

TEST_F(MapPreviewTest, MissingFileGivesNothingAndPrintsNothing) {
  EXPECT_EQ(MapPreview("missing.map"), 0);
  EXPECT_FALSE(ScreenTouched());
  // A missing map neither prints anything nor creates a file.
  EXPECT_FALSE(file_exists("missing.map"));
}

TEST_F(MapPreviewTest, ForeignFileGivesNothingAndPrintsTheMessage) {
  std::vector<int32_t> one(1, -1);
  std::string s = MakeMap({{"a.png", "x"}}, 0, 1, 1, one, one, one);
  s.replace(0, 5, "map3d");
  WriteFile("x.map", s);
  // White on black, so that the printed message leaves nonzero pixels.
  color_set(0xFFFFFFFF, 0xFF000000);
  EXPECT_EQ(MapPreview("x.map"), 0);
  EXPECT_TRUE(ScreenTouched());
}

// 4000 cells across would make a picture 20000 pixels wide, so this good map gets no preview.
TEST_F(MapPreviewTest, GridTooLargeToPictureGivesNothing) {
  std::vector<int32_t> row(4000, -1);
  WriteFile("x.map", MakeMap({{"a.png", "x"}}, 0, 4000, 1, row, row, row));
  ASSERT_EQ(IsMapFile("x.map"), 1);
  EXPECT_EQ(MapPreview("x.map"), 0);
}

}  // namespace
