// Breaking the current texture into one new texture per cell of an area.
#include <gtest/gtest.h>

#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "tests/editor_canvas/area_fixture.h"

namespace {

// Tests for BreakTextureIntoArea, which cuts the current texture into one new texture per cell of
// a dragged area. The fixture writes a 64 by 64 bitmap under TEXTURES, loads it, and makes it the
// only list entry and the current texture, so each test starts with TextureList.hi at 1. The tests
// check what entries are appended, their file names, their pixels against the source and which
// grid cells point at them. Reverse drags, clipping to the grid, taken names, failed writes and
// waiting for the mouse are covered too.
class AreaBreakTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    std::filesystem::create_directory("TEXTURES");
    WriteFile("TEXTURES/big.bmp", SmallBmp(5, 64, 64));
    texture_ = image_load("TEXTURES/big.bmp");
    array_redim_preserve(TextureList, 1);
    // Entry 1 is the source; tiles are appended from entry 2, so the tests index them as 2 + k.
    TextureList(1) = {texture_, "TEXTURES\\big.bmp"};
    CurrentTexture = static_cast<float>(texture_);
  }
  static std::string TileName(int n) {
    return dir_current() + "\\textures\\Rotated_texture " + std::to_string(n) + ".PNG";
  }
  // The texture's pixels from (x, y), w by h.
  std::vector<uint32_t> TexturePart(int x, int y, int w, int h) const {
    std::vector<uint32_t> p;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) p.push_back(pixel_get(texture_, i, j));
    return p;
  }
  Handle texture_ = 0;
};

TEST_F(AreaBreakTest, SixtyFourSquareOverThreeByTwoMakesSixTilesAndFiles) {
  BreakTextureIntoArea(2, 2, 4, 3);
  // Six cells, x 2 to 4 by y 2 to 3, add entries 2 to 7.
  ASSERT_EQ(TextureList.hi, 7);
  for (int k = 0; k < 6; ++k) {
    const TextureEntry& e = TextureList(2 + k);
    SCOPED_TRACE(k);
    EXPECT_EQ(e.FilePath, TileName(k));
    EXPECT_EQ(image_width(e.Handle), 22);  // the texture stretched to 66 by 64
    EXPECT_EQ(image_height(e.Handle), 32);
    EXPECT_EQ(Pixels(image_load(e.FilePath)), Pixels(e.Handle));
    const int c = k % 3, r = k / 3;
    EXPECT_EQ(WallGrid(2 + c, 2 + r), e.Handle);  // tile order: rows, then columns
    EXPECT_EQ(CellKindGrid(2 + c, 2 + r), 1);
  }
  // The first tile starts at the texture's first pixel; the rows are not stretched.
  EXPECT_EQ(pixel_get(TextureList(2).Handle, 0, 0), pixel_get(texture_, 0, 0));
  // Entry 5 is k 3, the first tile of the second row, so it starts at source row 32, half of 64.
  EXPECT_EQ(Pixels(TextureList(5).Handle)[0], pixel_get(texture_, 0, 32));
  // The last tile's bottom right pixel maps to the source's last one, so the column stretch ends
  // exactly at the texture's edge.
  EXPECT_EQ(pixel_get(TextureList(7).Handle, 21, 31), pixel_get(texture_, 63, 63));
  EXPECT_EQ(TextureList(1).Handle, texture_);  // the broken texture stays
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaBreakTest, OneCellGetsTheWholeTexture) {
  BreakTextureIntoArea(5, 5, 5, 5);
  ASSERT_EQ(TextureList.hi, 2);
  EXPECT_EQ(Pixels(WallGrid(5, 5)), TexturePart(0, 0, 64, 64));
}

TEST_F(AreaBreakTest, ReverseDragGivesTheSameTiles) {
  BreakTextureIntoArea(2, 2, 4, 3);
  std::vector<std::vector<uint32_t>> forward;
  for (int y = 2; y <= 3; ++y)
    for (int x = 2; x <= 4; ++x) forward.push_back(Pixels(WallGrid(x, y)));
  // The second break appends entries 8 to 13, and their names go on from 6 to 11 because the first
  // six files already exist.
  ResetMapGrids();
  BreakTextureIntoArea(4, 3, 2, 2);
  ASSERT_EQ(TextureList.hi, 13);
  std::vector<std::vector<uint32_t>> reverse;
  for (int y = 2; y <= 3; ++y)
    for (int x = 2; x <= 4; ++x) reverse.push_back(Pixels(WallGrid(x, y)));
  EXPECT_EQ(reverse, forward);
  EXPECT_EQ(TextureList(13).FilePath, TileName(11));
}

TEST_F(AreaBreakTest, NoTextureChosenChangesNothingAndDoesNotWait) {
  CurrentTexture = 0;
  // The left button is held down, and with no texture the call must return without waiting for its
  // release, so it still reads as pressed.
  headless::mouse(headless::NOW, 0, 100, 100, 1);
  mouse_poll();
  BreakTextureIntoArea(1, 1, 3, 3);
  EXPECT_EQ(TextureList.hi, 1);
  EXPECT_EQ(WallGrid(1, 1), 0);
  EXPECT_FALSE(std::filesystem::exists("TEXTURES/Rotated_texture 0.PNG"));
  EXPECT_NE(mouse_button(1), 0);
}

TEST_F(AreaBreakTest, TilesGoIntoTheActiveLayerBesideTheWalls) {
  Latch(BtnDrawFloor);
  // A wall already in the cell stays and the tile goes into the floor grid; the cell kind at (3,3)
  // then reads 12, while (4,3), with no wall, reads 2.
  Paint(WallGrid, 3, 3, texture_);
  BreakTextureIntoArea(3, 3, 4, 3);
  EXPECT_EQ(WallGrid(3, 3), texture_);
  EXPECT_EQ(FloorGrid(3, 3), TextureList(2).Handle);
  EXPECT_EQ(CellKindGrid(3, 3), 12);
  EXPECT_EQ(CellKindGrid(4, 3), 2);
}

TEST_F(AreaBreakTest, TileNamesSkipTheFilesThereAsTheFirstFreeNameWould) {
  // With names 0 and 2 taken, the three tiles get 1, 3 and 4.
  WriteFile("TEXTURES/Rotated_texture 0.PNG", "x");
  WriteFile("TEXTURES/rotated_texture 2.png", "x");  // names match whatever their case
  BreakTextureIntoArea(1, 1, 3, 1);
  ASSERT_EQ(TextureList.hi, 4);
  EXPECT_EQ(TextureList(2).FilePath, TileName(1));
  EXPECT_EQ(TextureList(3).FilePath, TileName(3));
  EXPECT_EQ(TextureList(4).FilePath, TileName(4));
}

TEST_F(AreaBreakTest, TileNotWrittenIsNotAddedAndTheFailureIsReportedOnce) {
  // Directories do not count as taken names: cells 2 and 4 are given names 1 and 3, whose writes
  // fail, while cells 1 and 3 get names 0 and 2.
  std::filesystem::create_directories("TEXTURES/Rotated_texture 1.PNG");
  std::filesystem::create_directories("TEXTURES/Rotated_texture 3.PNG");
  BreakTextureIntoArea(1, 1, 4, 1);
  ASSERT_EQ(TextureList.hi, 3);
  EXPECT_EQ(TextureList(2).FilePath, TileName(0));
  EXPECT_EQ(TextureList(3).FilePath, TileName(2));
  EXPECT_EQ(WallGrid(1, 1), TextureList(2).Handle);
  EXPECT_EQ(WallGrid(2, 1), 0);  // its tile was not written
  EXPECT_EQ(WallGrid(3, 1), TextureList(3).Handle);
  EXPECT_EQ(WallGrid(4, 1), 0);
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_NE(headless::boxes()[0].text.find("BreakTextureIntoArea"), std::string::npos);
}

// Under a shell's file size limit, with the program's own start-up: no tile's file can be
// written whole (any picture file is longer than the limit). One box, no tile added, no part
// of a file left, and the editor goes on.
TEST_F(AreaBreakTest, UnderAShellsFileSizeLimitNoTileIsCutAndTheEditorGoesOn) {
  // The run has a deadline because a write past the limit could end the process. The lambda
  // returns text naming each wrong outcome and returns an empty string when all of them hold.
  const DeadlineRun run = RunWithDeadline([] {
    StartUnderFileSizeLimit(64);
    const size_t before = headless::boxes().size();
    BreakTextureIntoArea(1, 1, 2, 1);
    std::string said;
    const size_t boxes = headless::boxes().size() - before;
    if (boxes != 1) said += std::to_string(boxes) + " boxes; ";
    if (TextureList.hi != 1) said += "tiles added; ";
    if (WallGrid(1, 1) != 0 || WallGrid(2, 1) != 0) said += "cells painted; ";
    return said;
  });
  EXPECT_TRUE(run.ended) << "ended by the host part way through a write";
  EXPECT_EQ(run.said, "");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("TEXTURES"))
    files.push_back(e.path().filename().string());
  // Only the source bitmap may remain, so a partly written tile would show up here.
  EXPECT_EQ(files, std::vector<std::string>{"big.bmp"});
}

TEST_F(AreaBreakTest, AreaReachingPastTheGridMakesTilesForItsCellsOnly) {
  // The drag runs from (15,12) back to (9,7). Only 2 by 2 cells lie inside the grid, and each tile
  // is 32 wide because 64 is split over those two columns.
  BreakTextureIntoArea(15, 12, 9, 7);
  ASSERT_EQ(TextureList.hi, 5);  // 2 by 2 cells are left of the area
  EXPECT_EQ(image_width(WallGrid(9, 7)), 32);
  EXPECT_EQ(WallGrid(10, 8), TextureList(5).Handle);
  EXPECT_TRUE(NoErrors());
}

TEST_F(AreaBreakTest, WaitsForTheLeftButtonBeforeReturning) {
  headless::mouse(headless::NOW, 0, 100, 100, 1);
  mouse_poll();
  // The release comes only after 10 polls, so the call must keep polling until then, and the
  // display's automatic updating is expected back on afterwards.
  headless::mouse(headless::AFTER_POLLS, 10, 100, 100, 0);
  BreakTextureIntoArea(1, 1, 1, 1);
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_TRUE(headless::display_auto_on());
}

TEST_F(AreaBreakTest, ChosenFromTheAreaMenu) {
  // This gives four tiles, the first in cell (1,2) and the last in (2,3), as a two by two break of
  // those cells would.
  Select(2, 3, 1, 2, 2);
  EXPECT_EQ(TextureList.hi, 5);
  EXPECT_EQ(WallGrid(1, 2), TextureList(2).Handle);
  EXPECT_EQ(WallGrid(2, 3), TextureList(5).Handle);
}

}  // namespace
