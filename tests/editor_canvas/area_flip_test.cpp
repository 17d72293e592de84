// Flipping the active layer of an area, pictures included, and what becomes of the pictures.
#include <gtest/gtest.h>

#include <map>

#include "editor/model/map_document.h"
#include "tests/editor_canvas/area_fixture.h"

namespace {

class AreaFlipTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    a_ = AddPicture("a.bmp", 1, 3, 2);
    b_ = AddPicture("b.bmp", 2, 3, 2);
    c_ = AddPicture("c.bmp", 3, 1, 3);
  }
  // A texture file of w by h pixels, loaded and appended to the list.
  int32_t AddPicture(const std::string& name, int seed, int w, int h) {
    std::filesystem::create_directory("TEXTURES");
    WriteFile("TEXTURES/" + name, SmallBmp(seed, w, h));
    const int32_t handle = image_load("TEXTURES/" + name);
    array_redim_preserve(TextureList, TextureList.hi + 1);
    TextureList(TextureList.hi) = {handle, "TEXTURES\\" + name};
    return handle;
  }
  // Runs the flip with list item `way` chosen by keys.
  static void Flip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int way) {
    ScriptChoice(way);
    FlipAreaTextures(x1, y1, x2, y2);
  }
  // The picture of `source` as the flip `way` should show it.
  static std::vector<uint32_t> Mirrored(Handle source, int way) {
    const int W = image_width(source), H = image_height(source);
    std::vector<uint32_t> p;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        p.push_back(pixel_get(source, way == 2 ? x : W - 1 - x, way == 1 ? y : H - 1 - y));
    return p;
  }
  int32_t a_ = 0, b_ = 0, c_ = 0;
};

// Block (2..4, 2..3), three wide:   A  0  B
//                                  -1  A  C
TEST_F(AreaFlipTest, EachWayMovesCellsAndMirrorsPictures) {
  struct Case {
    int way;
    const char* name;
  };
  for (const Case& c : {Case{1, "X"}, Case{2, "Y"}, Case{3, "180"}}) {
    SCOPED_TRACE(c.name);
    ResetMapGrids();
    const int list_before = TextureList.hi;
    const int32_t layout[2][3] = {{a_, 0, b_}, {-1, a_, c_}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) Paint(WallGrid, 2 + x, 2 + y, layout[y][x]);
    Paint(CeilingGrid, 2, 2, b_);
    WallHeightGrid(2, 2) = {5, 6, 1, 1};
    const int images_before = ValidImages();

    Flip(4, 3, 2, 2, c.way);  // corners in any order

    // One new picture per distinct texture, each a new texture with its file.
    EXPECT_EQ(ValidImages(), images_before + 3);
    ASSERT_EQ(TextureList.hi, list_before + 3);
    std::map<int32_t, int32_t> flipped;
    for (int i = list_before + 1; i <= TextureList.hi; ++i) {
      const TextureEntry& e = TextureList(i);
      EXPECT_TRUE(file_exists(e.FilePath)) << e.FilePath;
      EXPECT_EQ(Pixels(image_load(e.FilePath)), Pixels(e.Handle));
      for (int32_t s : {a_, b_, c_})
        if (Pixels(e.Handle) == Mirrored(s, c.way)) flipped[s] = e.Handle;
    }
    ASSERT_EQ(flipped.size(), 3u);
    flipped[0] = 0;
    flipped[-1] = 0;  // counts as empty: its mirrored place becomes 0
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const int tx = c.way == 2 ? x : 2 - x, ty = c.way == 1 ? y : 1 - y;
        const int32_t want = flipped[layout[y][x]];
        EXPECT_EQ(WallGrid(2 + tx, 2 + ty), want) << x << ", " << y;
        EXPECT_EQ(CellKindGrid(2 + tx, 2 + ty), CellKind(2 + tx, 2 + ty));
      }
    // Only the wall layer moved: the ceiling and the heights stay where they were.
    EXPECT_EQ(CeilingGrid(2, 2), b_);
    EXPECT_EQ(WallHeightGrid(2, 2).HeightTo, 6);
  }
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaFlipTest, OnlyTheActiveLayerFlips) {
  Latch(BtnDrawFloor);
  Paint(FloorGrid, 1, 1, a_);
  Paint(WallGrid, 1, 1, b_);
  Flip(1, 1, 2, 1, 1);
  EXPECT_EQ(FloorGrid(1, 1), 0);
  EXPECT_EQ(Pixels(FloorGrid(2, 1)), Mirrored(a_, 1));
  EXPECT_EQ(WallGrid(1, 1), b_);
  EXPECT_EQ(CellKindGrid(1, 1), 1);
  EXPECT_EQ(CellKindGrid(2, 1), 2);
}

TEST_F(AreaFlipTest, EscBringsTheListBack) {
  Paint(WallGrid, 3, 3, a_);
  ScriptEsc();
  Flip(3, 3, 3, 3, 2);
  EXPECT_EQ(Pixels(WallGrid(3, 3)), Mirrored(a_, 2));
}

TEST_F(AreaFlipTest, SavedAndReloadedMapKeepsTheFlippedPictures) {
  Paint(WallGrid, 1, 1, a_);
  Paint(WallGrid, 2, 1, b_);
  Flip(1, 1, 2, 1, 1);
  const auto left = Mirrored(b_, 1), right = Mirrored(a_, 1);
  std::string name = "flip.MAP";
  ASSERT_TRUE(SaveMap(name));
  LoadMap("MAP/flip.MAP");  // every texture of the list is loaded anew from the file
  EXPECT_EQ(Pixels(WallGrid(1, 1)), left);
  EXPECT_EQ(Pixels(WallGrid(2, 1)), right);
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaFlipTest, PicturesNothingUsesAnyMoreAreFreed) {
  const Handle loose = image_copy(a_);  // a picture a cell holds outside the list
  const Handle shared = image_copy(b_);
  Paint(WallGrid, 1, 1, loose);
  Paint(WallGrid, 2, 1, shared);
  Paint(FloorGrid, 9, 7, shared);  // still shown elsewhere
  Flip(1, 1, 2, 1, 3);
  EXPECT_FALSE(image_valid(loose));
  EXPECT_TRUE(image_valid(shared));
  EXPECT_TRUE(image_valid(a_));
  EXPECT_EQ(Pixels(WallGrid(2, 1)), Mirrored(a_, 3));
}

TEST_F(AreaFlipTest, PictureThatCannotBeWrittenLeavesEverythingAsItWas) {
  Paint(WallGrid, 1, 1, a_);
  Paint(WallGrid, 2, 1, b_);
  // A folder in the way of the second file: the first is written, the second is not.
  std::filesystem::create_directories("TEXTURES/Rotated_texture 1.PNG");
  const int images_before = ValidImages();
  const int list_before = TextureList.hi;
  Flip(1, 1, 2, 1, 1);
  EXPECT_EQ(WallGrid(1, 1), a_);
  EXPECT_EQ(WallGrid(2, 1), b_);
  EXPECT_EQ(TextureList.hi, list_before);
  EXPECT_EQ(ValidImages(), images_before);
  EXPECT_FALSE(std::filesystem::exists("TEXTURES/Rotated_texture 0.PNG"));
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_NE(headless::boxes()[0].text.find("FlipAreaTextures"), std::string::npos);
}

TEST_F(AreaFlipTest, AreaWhollyOffTheGridAsksNothing) {
  FlipAreaTextures(11, 2, 20, 5);
  EXPECT_TRUE(headless::frames().empty());
  EXPECT_TRUE(NoErrors());
}

}  // namespace
