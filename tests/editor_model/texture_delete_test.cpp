// "Delete Texture" on the active layer, freeing and compacting the list.
#include <gtest/gtest.h>

#include "tests/editor_model/model_fixture.h"

namespace {

// Starts from the start-up list's empty entry, then adds three textures, so each test begins with
// four entries: handle 0, then a_, b_ and c_.
class DeleteTextureTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    a_ = AddTexture("a.bmp", 1);
    b_ = AddTexture("b.bmp", 2);
    c_ = AddTexture("c.bmp", 3);
  }
  // Exactly one of the three draw buttons is latched, which picks the layer DeleteTexture works
  // on; -1 matches none of them and leaves all three unlatched.
  void Latch(int button) {
    for (int i : {BtnDrawWall, BtnDrawCeiling, BtnDrawFloor})
      ToolButtons(i).Active = i == button ? 1 : 0;
  }
  // Reads entries 0 through hi inclusive, so an empty entry still in the list shows up as handle
  // 0.
  std::vector<int32_t> Handles() {
    std::vector<int32_t> v;
    for (int i = 0; i <= TextureList.hi; ++i) v.push_back(TextureList(i).Handle);
    return v;
  }
  int32_t a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(DeleteTextureTest, TextureOnlyOnWallsIsClearedFreedAndRemoved) {
  Paint(WallGrid, 1, 1, b_);
  Paint(WallGrid, 4, 2, b_);
  Paint(FloorGrid, 4, 2, a_);
  CurrentTexture = static_cast<float>(b_);
  DeleteTexture();
  EXPECT_EQ(WallGrid(1, 1), 0);
  EXPECT_EQ(WallGrid(4, 2), 0);
  EXPECT_EQ(CellKindGrid(1, 1), 0);
  EXPECT_EQ(CellKindGrid(4, 2), 2);  // the floor still counts in the cell's kind
  EXPECT_EQ(FloorGrid(4, 2), a_);
  EXPECT_FALSE(image_valid(b_));
  EXPECT_EQ(CurrentTexture, 0);
  // The empty start-up entry goes too; the others close up from index 0.
  EXPECT_EQ(Handles(), (std::vector<int32_t>{a_, c_}));
  EXPECT_EQ(TextureList(1).FilePath, "TEXTURES\\c.bmp");
}

// While the texture is still painted on the floor, deleting it from the walls clears only the wall
// cells, keeps the image loaded and current, and leaves all four entries in place.
TEST_F(DeleteTextureTest, TextureStillUsedOnAnotherLayerStaysLoaded) {
  Paint(WallGrid, 2, 2, a_);
  Paint(FloorGrid, 3, 3, a_);
  CurrentTexture = static_cast<float>(a_);
  DeleteTexture();
  EXPECT_EQ(WallGrid(2, 2), 0);
  EXPECT_EQ(FloorGrid(3, 3), a_);
  EXPECT_TRUE(image_valid(a_));
  EXPECT_EQ(CurrentTexture, static_cast<float>(a_));
  EXPECT_EQ(TextureList.count(), 4);
  Latch(BtnDrawFloor);
  DeleteTexture();
  EXPECT_EQ(FloorGrid(3, 3), 0);
  EXPECT_FALSE(image_valid(a_));
  EXPECT_EQ(Handles(), (std::vector<int32_t>{b_, c_}));
}

TEST_F(DeleteTextureTest, UnusedTextureIsStillFreedAndRemoved) {
  CurrentTexture = static_cast<float>(c_);
  DeleteTexture();
  EXPECT_FALSE(image_valid(c_));
  EXPECT_EQ(Handles(), (std::vector<int32_t>{a_, b_}));
}

// Deleting every texture still leaves one empty entry (handle 0, empty path), so the list never
// ends up with no entries.
TEST_F(DeleteTextureTest, LastLoadedTextureLeavesOneEmptyEntry) {
  for (int32_t h : {a_, b_, c_}) {
    CurrentTexture = static_cast<float>(h);
    DeleteTexture();
  }
  EXPECT_EQ(Handles(), (std::vector<int32_t>{0}));
  EXPECT_EQ(TextureList(0).FilePath, "");
}

TEST_F(DeleteTextureTest, NothingHappensWithoutTextureOrLatchedButton) {
  Paint(WallGrid, 1, 1, a_);
  CurrentTexture = 0;
  // With no current texture, the empty cells (value 0) must not be taken as matches.
  CellKindGrid(5, 5) = 77;  // would be rewritten if the empty cells matched
  DeleteTexture();
  EXPECT_EQ(CellKindGrid(5, 5), 77);
  EXPECT_EQ(TextureList.count(), 4);
  Latch(-1);
  CurrentTexture = static_cast<float>(a_);
  DeleteTexture();
  EXPECT_EQ(WallGrid(1, 1), a_);
  EXPECT_TRUE(image_valid(a_));
  EXPECT_EQ(TextureList.count(), 4);
}

// An entry whose load failed keeps its handle of -1 and moves down with the rest, so a cell
// painted -1 now finds index 2.
TEST_F(DeleteTextureTest, FailedEntriesStaySoPaintedCellsKeepTheirNumber) {
  array_redim_preserve(TextureList, TextureList.hi + 1);
  TextureList(TextureList.hi) = {-1, "TEXTURES\\lost.png"};
  Paint(CeilingGrid, 6, 6, -1);
  CurrentTexture = static_cast<float>(a_);
  DeleteTexture();
  EXPECT_EQ(Handles(), (std::vector<int32_t>{b_, c_, -1}));
  EXPECT_EQ(FindTextureIndex(-1), 2);
}

// A handle missing from the list still has its cells cleared, but its image is not freed and it
// stays current, while the empty start-up entry is still removed.
TEST_F(DeleteTextureTest, TextureUnknownToTheListClearsCellsAndCompacts) {
  Handle stray = image_new(2, 2);
  Paint(WallGrid, 7, 7, stray);
  CurrentTexture = static_cast<float>(stray);
  DeleteTexture();
  EXPECT_EQ(WallGrid(7, 7), 0);
  EXPECT_TRUE(image_valid(stray));
  EXPECT_EQ(CurrentTexture, static_cast<float>(stray));
  EXPECT_EQ(Handles(), (std::vector<int32_t>{a_, b_, c_}));
}

}  // namespace
