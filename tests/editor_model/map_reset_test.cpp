// Emptying the texture list and the layers, and the two emptiness tests.
#include <gtest/gtest.h>

#include "tests/editor_model/model_fixture.h"

namespace {

class MapResetTest : public ModelTest {};

TEST_F(MapResetTest, ClearTextureListFreesLoadedImagesOnly) {
  int32_t a = AddTexture("a.bmp", 1);
  // The added entry has Handle -1, a texture that failed to load, so clearing must empty it
  // without freeing any image; only the loaded handle `a` is freed.
  array_redim_preserve(TextureList, TextureList.hi + 1);
  TextureList(TextureList.hi) = {-1, "TEXTURES\\broken.png"};
  CurrentTexture = static_cast<float>(a);
  EXPECT_EQ(TextureListIsEmpty(), 0);
  ClearTextureList();
  EXPECT_FALSE(image_valid(a));
  ASSERT_EQ(TextureList.count(), 1);
  EXPECT_EQ(TextureList(0).Handle, 0);
  EXPECT_EQ(TextureList(0).FilePath, "");
  EXPECT_EQ(CurrentTexture, 0);
  EXPECT_EQ(TextureListIsEmpty(), 1);
  EXPECT_EQ(error_log().size(), 0u);
}

TEST_F(MapResetTest, FailedEntriesCountAsEmpty) {
  // A Handle of -1 counts as no texture, so the list reads as empty even with a FilePath set.
  TextureList(0) = {-1, "x.png"};
  EXPECT_EQ(TextureListIsEmpty(), 1);
  ClearTextureList();
  EXPECT_EQ(TextureList(0).FilePath, "");
  ClearTextureList();  // one empty entry stays as it is
  EXPECT_EQ(TextureList.count(), 1);
}

TEST_F(MapResetTest, ResetEmptiesLayersAndKindsButNotHeightsOrObjects) {
  WallGrid(0, 0) = -5;
  Paint(FloorGrid, 10, 8, -7);
  WallHeightGrid(3, 3).HeightTo = 2;
  ObjectGrid(2, 2) = 9;
  EXPECT_EQ(MapIsEmpty(), 0);
  // Only the three texture layers and CellKindGrid are zeroed; height records and ObjectGrid keep
  // their values, which the last two checks confirm.
  ResetMapGrids();
  EXPECT_EQ(MapIsEmpty(), 1);
  EXPECT_EQ(WallGrid(0, 0), 0);
  EXPECT_EQ(CellKindGrid(10, 8), 0);
  EXPECT_EQ(WallHeightGrid(3, 3).HeightTo, 2);
  EXPECT_EQ(ObjectGrid(2, 2), 9);
}

TEST_F(MapResetTest, MapIsEmptySeesEveryLayerAndFailedTextures) {
  EXPECT_EQ(MapIsEmpty(), 1);
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid}) {
    (*g)(10, 0) = -1;
    EXPECT_EQ(MapIsEmpty(), 0);
    (*g)(10, 0) = 0;
  }
  // No layer value is set here, so MapIsEmpty must disregard heights and cell kinds.
  FloorHeightGrid(1, 1).HeightFrom = -2;  // heights alone leave the map empty
  CellKindGrid(1, 1) = 2;
  EXPECT_EQ(MapIsEmpty(), 1);
}

}  // namespace
