// The viewer's textures are kept no larger than the screen shows, and count against the budget
// for the pixels held at once and what the display keeps of them (OpenGL's textures in the
// window): one the budget cannot hold whole is kept at half its size, then half again, down to
// 64 pixels a side; only one that finds no room even then is left out, reported in the load's
// one box of 7 "Out of memory" naming the first.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/backend.h"
#include "support/image_budget.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

// A PNG of `w` by `h` pixels of a busy opaque pattern, as bytes.
std::string PatternBytes(int w, int h) {
  const Handle image = image_new(w, h);
  uint32_t* p = image_pixels(image);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = 0xFF000000u | uint32_t(x * 40503 ^ y * 9973);
  image_save("pattern.png", image, 0, 0, w - 1, h - 1);
  image_free(image);
  std::ifstream in("pattern.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::remove("pattern.png");
  return bytes;
}

// Each box, one line: its title and its text.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) said += box.title + ": " + box.text + "\n";
  return said;
}

class ViewerTextureBudget : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
    saved_ = backend();
  }
  void TearDown() override {
    backend_install(saved_);
    MapFolderTest::TearDown();
  }
  static Handle ImageOfCell(int c) { return VertexTable(CellTable(c).FirstVertex).Image; }
  static int SideOfCell(int c) { return ImageOfCell(c) == 0 ? 0 : image_width(ImageOfCell(c)); }
  static void WriteThreeTextureMap(const std::string& bytes) {
    std::vector<int32_t> wall{1, 2, 3}, none(3, -1);
    WriteFile("m.map", MakeMap({{"a.png", bytes}, {"b.png", bytes}, {"c.png", bytes}}, 0, 3, 1,
                               wall, none, none));
  }
  Backend saved_{};
};

// A display that keeps one more copy of each texture's pixels.
int64_t OneCopy(int width, int height) { return int64_t(width) * height * 4; }

// The smallest power of two at or above the screen's longer side, within the display's largest
// texture; a texture within it is the picture pixel for pixel.
TEST_F(ViewerTextureBudget, ATextureIsKeptNoLargerThanTheScreenShows) {
  const struct {
    const char* what;
    int screen_w, screen_h, display_side, w, h, kept_w, kept_h;
  } cases[] = {
      {"halved to the screen's power of two", 200, 100, 16384, 600, 300, 150, 75},
      {"a power of two that covers the screen", 257, 100, 16384, 600, 300, 300, 150},
      {"the taller screen's side", 100, 257, 16384, 300, 600, 150, 300},
      {"within it: as it is", 256, 100, 16384, 256, 40, 256, 40},
      {"within the display's largest texture", 1280, 1024, 128, 600, 300, 75, 37},
      {"never below the smallest side", 20, 10, 16384, 100, 100, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::reset();
    ViewerReset();
    headless::desktop_size(c.screen_w, c.screen_h);
    headless::texture_side_max(c.display_side);
    const std::string bytes = PatternBytes(c.w, c.h);
    WriteThreeTextureMap(bytes);
    LoadWorld("m.map");
    EXPECT_TRUE(error_log().empty());
    ASSERT_EQ(array_ubound(CellTable), 3);
    const Handle kept = ImageOfCell(1);
    ASSERT_LE(kept, HARDWARE_FIRST);
    EXPECT_EQ(image_width(kept), c.kept_w);
    EXPECT_EQ(image_height(kept), c.kept_h);
    if (c.kept_w == c.w) {
      const Handle whole = image_load_bytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size());
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) ASSERT_EQ(pixel_get(kept, x, y), pixel_get(whole, x, y));
    }
  }
}

// Room for two and a half textures: the third is kept at half its size. Where the display keeps
// a copy of each, the first takes twice the room and the others are halved twice.
TEST_F(ViewerTextureBudget, ATextureTheBudgetCannotHoldWholeIsKeptSmaller) {
  const struct {
    const char* what;
    bool display_copy;
    int sides[3];
  } cases[] = {
      {"pixels alone", false, {BudgetSide, BudgetSide, BudgetSide / 2}},
      {"pixels and the display's copy", true, {BudgetSide, BudgetSide / 4, BudgetSide / 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::reset();
    ViewerReset();
    backend().texture_bytes = c.display_copy ? OneCopy : nullptr;
    WriteThreeTextureMap(ImageFileBytes("png", 0xFF00FF00, BudgetSide));
    LeaveRoomForTwoAndAHalfTextures();
    LoadWorld("m.map");
    EXPECT_TRUE(error_log().empty());
    ASSERT_EQ(array_ubound(CellTable), 3);
    for (int cell = 1; cell <= 3; ++cell) {
      EXPECT_EQ(SideOfCell(cell), c.sides[cell - 1]) << "cell " << cell;
      EXPECT_EQ(pixel_get(ImageOfCell(cell), 0, 0), 0xFF00FF00u);
    }
  }
}

// The room for one texture of 64 pixels a side, and a little: each texture of the map is halved
// down to that side, the first kept there; the others find no room even then, and are left out
// with one box for the load. A wall whose texture is left out stays a wall.
TEST_F(ViewerTextureBudget, WhatNoSizeOfFitsIsLeftOutWithOneOutOfMemoryBoxNamingTheFirst) {
  WriteThreeTextureMap(ImageFileBytes("png", 0xFFFF0000, BudgetSide));
  image_budget_set(image_bytes_held() + SmallestTextureSide * SmallestTextureSide * 4 * 3 / 2);
  LoadWorld("m.map");
  ASSERT_EQ(array_ubound(CellTable), 3);
  EXPECT_EQ(SideOfCell(1), SmallestTextureSide);
  EXPECT_EQ(ImageOfCell(2), 0);
  EXPECT_EQ(ImageOfCell(3), 0);
  EXPECT_EQ(WallFlagGrid(2, 0), 1);
  ASSERT_EQ(error_log().size(), 2u);
  for (const ErrorRecord& e : error_log()) EXPECT_EQ(e.number, ERR_OUT_OF_MEMORY);
  EXPECT_EQ(BoxesSaid(),
            "Unhandled Error #7: In LoadHardwareTexture:\nOut of memory\n"
            "Textures concerned: 2, the first \"b.png\"\n\nContinue?\n");
}

}  // namespace
