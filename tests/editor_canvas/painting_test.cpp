// Painting with the left button (single squares and dragged blocks) and erasing with the
// middle button.
#include "canvas_fixture.h"

namespace {

// Button bits for the mouse helpers. They combine, as in kLeft | kMiddle.
constexpr int kLeft = 1, kMiddle = 4;

class PaintTest : public CanvasTest {
 protected:
  // Each paint test gets a 40 by 30 map and two distinct textures. The palette selects current_ by
  // its entry index, so the frame makes current_ the texture that is painted. old_ marks content
  // that a paint should replace or keep.
  void SetUp() override {
    CanvasTest::SetUp();
    Resize(40, 30);
    current_ = Solid(0xFF336699);
    old_ = Solid(0xFF996633);
    PaletteSelected = static_cast<int16_t>(Entry(current_));
  }
  // One frame with the button(s) held on the cell, then one with them released.
  static void Click(int column, int row, int buttons = kLeft) {
    // The release frame means each Click starts and ends with the buttons up, so two Clicks in a
    // row are two separate presses.
    MouseOnCell(column, row, buttons);
    MapScreen();
    MouseOnCell(column, row, 0);
    MapScreen();
  }
  struct Layers {
    int32_t wall, ceiling, floor, kind;
  };
  static Layers At(int c, int r) { return {WallGrid(c, r), CeilingGrid(c, r), FloorGrid(c, r), CellKindGrid(c, r)}; }
  // Counts painted walls over columns 0 to 40 and rows 0 to 30, the full inclusive range after
  // Resize(40, 30).
  static int Painted() {
    int n = 0;
    for (int r = 0; r <= 30; ++r)
      for (int c = 0; c <= 40; ++c) n += WallGrid(c, r) != 0;
    return n;
  }
  Handle current_ = 0, old_ = 0;
};

// Layer contents before and after: 0 empty, 1 the old texture, 2 the current one, -1 the
// value -1.
struct PaintCase {
  // Codes as in the note above. kind is the CellKindGrid value expected afterwards: 1 wall, 2
  // floor, 3 ceiling, and 23 floor together with ceiling, as the rows show.
  const char* name;
  int wall, ceiling, floor;
  int button;
  int after_wall, after_ceiling, after_floor;
  int kind;
};

// A wall clears both other layers, even values of -1. A floor or ceiling clears only the wall and
// keeps the other one, -1 included.
const PaintCase kPaintCases[] = {
    {"wall replaces ceiling and floor", 0, 1, 1, BtnDrawWall, 2, 0, 0, 1},
    {"wall replaces values of -1", -1, -1, -1, BtnDrawWall, 2, 0, 0, 1},
    {"floor replaces a wall", 1, 0, 0, BtnDrawFloor, 0, 0, 2, 2},
    {"ceiling into an empty cell", 0, 0, 0, BtnDrawCeiling, 0, 2, 0, 3},
    {"floor beside a ceiling", 0, 1, 0, BtnDrawFloor, 0, 1, 2, 23},
    {"floor beside a ceiling of -1", 0, -1, 0, BtnDrawFloor, 0, -1, 2, 23},
    {"ceiling beside a floor", 0, 0, 1, BtnDrawCeiling, 0, 2, 1, 23},
};

class PaintRuleTest : public PaintTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(PaintRuleTest, PaintsTheActiveLayerAndClearsWhatItReplaces) {
  const PaintCase& c = GetParam();
  // Maps the codes to cell contents. 1 and 2 become the two handles, 0 and -1 stay as they are.
  auto value = [&](int code) { return code == 1 ? old_ : code == 2 ? current_ : code; };
  WallGrid(5, 6) = value(c.wall);
  CeilingGrid(5, 6) = value(c.ceiling);
  FloorGrid(5, 6) = value(c.floor);
  // The layer is latched before the click, because painting writes into whichever layer is latched
  // during that frame.
  Latch(c.button);
  Click(5, 6);
  const Layers got = At(5, 6);
  EXPECT_EQ(got.wall, value(c.after_wall));
  EXPECT_EQ(got.ceiling, value(c.after_ceiling));
  EXPECT_EQ(got.floor, value(c.after_floor));
  EXPECT_EQ(got.kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(Rules, PaintRuleTest, testing::ValuesIn(kPaintCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(PaintTest, APaintedCellTakesTheLayersSettings) {
  WallHeightFrom = -2;
  WallHeightTo = 2.5f;
  WallTextureSpan = 2.5f;    // halves to the even neighbour
  WallTextureEffect = 300;   // low 8 bits: 44
  // Only the first two fields are read back here: HeightFrom 7 and HeightTo 8.
  CeilingHeightGrid(3, 3) = {7, 8, 1, 1};
  CeilingGrid(3, 3) = old_;
  Click(3, 3);
  const HeightRecord& wall = WallHeightGrid(3, 3);
  EXPECT_EQ(wall.HeightFrom, -2);
  EXPECT_EQ(wall.HeightTo, 2.5f);
  EXPECT_EQ(wall.TextureSpan, 2);
  EXPECT_EQ(wall.TextureEffect, 44);
  EXPECT_EQ(CeilingGrid(3, 3), 0);
  EXPECT_EQ(CeilingHeightGrid(3, 3).HeightFrom, 7);  // a cleared layer keeps its record
  EXPECT_EQ(CeilingHeightGrid(3, 3).HeightTo, 8);

  FloorTextureSpan = -3;
  FloorTextureEffect = 200;
  FloorHeightFrom = -1;
  Latch(BtnDrawFloor);
  Click(4, 3);
  // A negative span is stored as it is.
  EXPECT_EQ(FloorHeightGrid(4, 3).TextureSpan, -3);
  // 200 does not fit a signed 8-bit value, so it is kept as 200 − 256 = −56.
  EXPECT_EQ(FloorHeightGrid(4, 3).TextureEffect, -56);
  EXPECT_EQ(FloorHeightGrid(4, 3).HeightFrom, -1);
}

// Neither the empty entry (texture 0) nor a failed one (texture −1) paints, and the failed cell's
// kind stays 0. The last click checks that block mode (MouseMode 1) also refuses.
TEST_F(PaintTest, OnlyALoadedTextureIsPainted) {
  PaletteSelected = 0;  // the empty first entry: CurrentTexture 0
  Click(5, 5);
  PaletteSelected = static_cast<int16_t>(Entry(-1));  // a texture that failed to load
  Click(6, 5);
  EXPECT_EQ(CurrentTexture, -1);
  EXPECT_EQ(Painted(), 0);
  EXPECT_EQ(CellKindGrid(6, 5), 0);
  MouseMode = 1;
  Click(7, 5);
  EXPECT_EQ(Painted(), 0);
}

TEST_F(PaintTest, WithoutALatchedLayerOnlyTheKindIsRefreshed) {
  // With no layer latched, the click paints nothing. The kind is still recomputed from the layers:
  // a floor alone gives 2, replacing the stale 99.
  Latch(-1);
  CellKindGrid(5, 5) = 99;
  FloorGrid(5, 5) = old_;
  Click(5, 5);
  EXPECT_EQ(WallGrid(5, 5), 0);
  EXPECT_EQ(FloorGrid(5, 5), old_);
  EXPECT_EQ(CellKindGrid(5, 5), 2);
}

TEST_F(PaintTest, AnUnknownMouseModePaintsNothing) {
  // Only mode 0 (single cells, the default) and mode 1 (blocks) paint. 0.5 matches neither.
  MouseMode = 0.5f;
  Click(5, 5);
  EXPECT_EQ(Painted(), 0);
}

// The button stays held across three frames and is never released. Column 4 was crossed between
// frames, so it is never under the mouse when a frame samples it and stays empty: there is no line
// drawn between samples.
TEST_F(PaintTest, HoldingTheButtonPaintsTheCellUnderTheMouseEachFrame) {
  for (int c : {2, 3, 6}) {
    MouseOnCell(c, 4, kLeft);
    MapScreen();
  }
  EXPECT_EQ(WallGrid(2, 4), current_);
  EXPECT_EQ(WallGrid(3, 4), current_);
  EXPECT_EQ(WallGrid(4, 4), 0);  // crossed between two frames
  EXPECT_EQ(WallGrid(6, 4), current_);
}

// A click shorter than one frame: the press and its release wait in the queue together.
TEST_F(PaintTest, APressAndReleaseQueuedTogetherPaint) {
  // Both events sit in the queue before the single frame, and that frame still paints. The next
  // frame drains the release, leaving button 1 up.
  MouseOnCell(8, 9, kLeft);
  MouseOnCell(8, 9, 0);
  MapScreen();
  EXPECT_EQ(WallGrid(8, 9), current_);
  MapScreen();
  EXPECT_EQ(mouse_button(1), 0);
  // Block mode handles the same queued pair as a one-cell block, so two cells end up painted.
  MouseMode = 1;
  MouseOnCell(9, 9, kLeft);
  MouseOnCell(9, 9, 0);
  MapScreen();
  EXPECT_EQ(WallGrid(9, 9), current_);
  EXPECT_EQ(Painted(), 2);
}

TEST_F(PaintTest, PaintingLeavesTheMapsFirstColumnAndRowAlone) {
  // (24, 19) is the first drawn pixel of the canvas. With the view at 0, that is map cell (1, 1),
  // never (0, 0).
  Mouse(24, 19, kLeft);
  MapScreen();
  EXPECT_EQ(WallGrid(1, 1), current_);
  EXPECT_EQ(WallGrid(0, 0), 0);
  EXPECT_EQ(Painted(), 1);
}

// Entry 0 leaves no texture, yet the middle button still erases. The layer's content is cleared to
// 0 but its height record stays. Erasing the floor leaves the ceiling, so the kind becomes 3.
TEST_F(PaintTest, MiddleButtonErasesTheActiveLayerWithoutATexture) {
  PaletteSelected = 0;
  WallGrid(5, 5) = old_;
  WallHeightGrid(5, 5) = {-2, 2, 1, 0};
  Click(5, 5, kMiddle);
  EXPECT_EQ(WallGrid(5, 5), 0);
  EXPECT_EQ(CellKindGrid(5, 5), 0);
  EXPECT_EQ(WallHeightGrid(5, 5).HeightFrom, -2);

  Latch(BtnDrawFloor);
  CeilingGrid(6, 5) = old_;
  FloorGrid(6, 5) = old_;
  Click(6, 5, kMiddle);
  EXPECT_EQ(FloorGrid(6, 5), 0);
  EXPECT_EQ(CeilingGrid(6, 5), old_);
  EXPECT_EQ(CellKindGrid(6, 5), 3);
}

// In one frame the left button paints a wall, which clears the ceiling, and then the middle button
// erases that wall. Every layer ends empty and the kind is 0.
TEST_F(PaintTest, LeftAndMiddleTogetherPaintThenErase) {
  CeilingGrid(5, 5) = old_;
  Click(5, 5, kLeft | kMiddle);
  EXPECT_EQ(At(5, 5).wall, 0);
  EXPECT_EQ(At(5, 5).ceiling, 0);
  EXPECT_EQ(At(5, 5).kind, 0);
}

// ---------------------------------------------------------------- blocks

class BlockTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    // Block tests run in mouse mode 1.
    MouseMode = 1;
  }
  // Press on one cell, drag to another over two presented passes, release there.
  static void Drag(int c1, int r1, int c2, int r2) {
    // The press is queued now. The move (held) and the release are scheduled one and two presented
    // frames later, at offset 3 inside the target cell. The single MapScreen runs the drag loop
    // that presents those frames.
    MouseOnCell(c1, r1, kLeft);
    headless::mouse(headless::AFTER_FRAMES, 1, CellX(c2) + 3, CellY(r2) + 3, kLeft);
    headless::mouse(headless::AFTER_FRAMES, 2, CellX(c2) + 3, CellY(r2) + 3, 0);
    MapScreen();
  }
  // True only if every cell inside the inclusive block holds h with kind 1 and no cell outside
  // holds h.
  static bool OnlyBlock(int c1, int r1, int c2, int r2, Handle h) {
    for (int r = 0; r <= 30; ++r)
      for (int c = 0; c <= 40; ++c) {
        const bool inside = c1 <= c && c <= c2 && r1 <= r && r <= r2;
        if ((WallGrid(c, r) == h) != inside) return false;
        if (inside && CellKindGrid(c, r) != 1) return false;
      }
    return true;
  }
};

TEST_F(BlockTest, ADragFillsTheBlockBetweenPressAndRelease) {
  Drag(3, 4, 6, 9);
  EXPECT_TRUE(OnlyBlock(3, 4, 6, 9, current_));
}

TEST_F(BlockTest, AReverseDragFillsTheSameBlock) {
  // Pressing at the larger corner and releasing at the smaller one fills the same block.
  Drag(6, 9, 3, 4);
  EXPECT_TRUE(OnlyBlock(3, 4, 6, 9, current_));
}

TEST_F(BlockTest, TheDragShowsItsOutlineOverTheLastFrame) {
  const size_t before = headless::frames().size();
  Drag(3, 4, 6, 9);
  ASSERT_GE(headless::frames().size(), before + 2);
  // The second frame the drag presented is the one that follows the move to (6, 9). That frame's
  // outline must be white at the press cell's column and at the release column.
  const headless::Frame& pass = headless::frames()[before + 1];
  const int press_x = CellX(3) + 12, press_y = CellY(4) + 12;
  EXPECT_EQ(headless::frame_pixel(pass, press_x, press_y + 20), 0xFFFFFFFFu);
  EXPECT_EQ(headless::frame_pixel(pass, CellX(6) + 3, press_y + 20), 0xFFFFFFFFu);
  EXPECT_EQ(headless::frame_pixel(pass, press_x + 10, press_y + 20), 0u);  // page 10, blank
}

TEST_F(BlockTest, AClickWithoutMovementPaintsOneCell) {
  // A release at the press cell, one frame later, gives a 1 by 1 block.
  MouseOnCell(7, 7, kLeft);
  headless::mouse(headless::AFTER_FRAMES, 1, CellX(7) + 12, CellY(7) + 12, 0);
  MapScreen();
  EXPECT_TRUE(OnlyBlock(7, 7, 7, 7, current_));
}

TEST_F(BlockTest, ADragPastANarrowMapsEdgeEndsAtItsLastColumn) {
  // With only 20 columns, a release over column 30, still on the canvas, is cut back to column 20.
  // The block spans columns 18 to 20 and rows 2 to 3.
  Resize(20, 30);
  Drag(18, 2, 30, 3);
  for (int c = 18; c <= 20; ++c) {
    EXPECT_EQ(WallGrid(c, 2), current_) << c;
    EXPECT_EQ(WallGrid(c, 3), current_) << c;
  }
  EXPECT_EQ(WallGrid(17, 2), 0);
}

// The drag runs inside the painting step; driven directly so that its very first pass
// finds the pointer off the canvas.
TEST_F(BlockTest, ADragThatNeverReturnsToTheCanvasPaintsThePressCell) {
  // The press is taken off the queue, then the hover and palette steps run in the order MapScreen
  // would use. The queue then holds only events off the canvas, at (960, 300), when PaintAndErase
  // starts the drag.
  MouseOnCell(5, 6, kLeft);
  mouse_poll();
  MapFrame f;
  ViewClampAndHover(f);
  PaletteSelect();
  Mouse(960, 300, kLeft);
  Mouse(960, 300, 0);
  PaintAndErase(f);
  EXPECT_TRUE(OnlyBlock(5, 6, 5, 6, current_));
}

}  // namespace
