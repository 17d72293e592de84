// The road of one map from painting to walking, with nothing but the mouse and the keys: the
// editor adds a texture through its picker, paints walls with clicks and a held drag, turns
// to painting in blocks through "Set Grid", paints a wall and a floor with block drags,
// saves the map under a typed name and quits; the viewer, started on that map from the same
// folder, shows textured walls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor_e2e/editor_on_display.h"
#include "mapfile/mapfile.h"

namespace editor_e2e {
namespace {

constexpr Button DrawFloor{645, 680}, DrawWall{585, 680};

// The centre of canvas cell (column, row) with the view at its start: the canvas shows
// column 1 from x = 24 and row 1 from y = 19, 25 pixels a cell.
int CellX(int column) { return 25 * column + 11; }
int CellY(int row) { return 25 * row + 6; }

bool Painted(const Shot& s, int column, int row) { return CellPainted(s, CellX(column), CellY(row)); }

void ClickCell(int column, int row) {
  Click(CellX(column), CellY(row));
  ASSERT_TRUE(WaitFor([&](const Shot& s) { return Painted(s, column, row); }))
      << "cell " << column << "," << row << " painted";
}

// Holds the left button from one cell to another along a row or a column. The editor paints
// the cell under the pointer in each frame: every move waits until its cell is painted, since
// moves taken in one frame would leave the cells between them out.
void DragCells(int c1, int r1, int c2, int r2) {
  MouseTo(CellX(c1), CellY(r1));
  ButtonDown(1);
  const int steps = std::max(std::abs(c2 - c1), std::abs(r2 - r1));
  for (int i = 0; i <= steps; ++i) {
    const int c = c1 + (c2 - c1) * i / std::max(steps, 1), r = r1 + (r2 - r1) * i / std::max(steps, 1);
    if (i > 0) MouseTo(CellX(c), CellY(r));
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return Painted(s, c, r); }))
        << "cell " << c << "," << r << " painted";
  }
  ButtonUp(1);
}

// A block: pressed on one cell, dragged through a cell between to another and released there,
// which paints every cell of the rectangle between the two.
void BlockDrag(int c1, int r1, int c2, int r2) {
  ASSERT_NO_FATAL_FAILURE(CanvasPress(1, CellX(c1), CellY(r1)));
  ASSERT_NO_FATAL_FAILURE(CanvasDragTo(CellX((c1 + c2) / 2), CellY((r1 + r2) / 2)));
  ASSERT_NO_FATAL_FAILURE(CanvasDragTo(CellX(c2), CellY(r2)));
  ButtonUp(1);
  auto block = [&](const Shot& s) {
    for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
      for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
        if (!Painted(s, c, r)) return false;
    return true;
  };
  ASSERT_TRUE(WaitFor(block)) << "the block is painted";
}

// The Draw buttons latch one another out: the latched one keeps its hover outline.
bool Latched(const Shot& s, Button b) { return display_test::near(s.at(b.x + 7, b.y + 7), 0xE3E37F, 4); }

// The mouse mode chooser of "Grid Setup" (its arrow at 584, 415) with its two-entry list
// open: the list's white frame reaches below the closed chooser's, down beside "In blocks".
bool MouseModeListShown(const Shot& s) {
  return GridSetupShown(s) && display_test::near(s.at(579, 440), 0xFFFFFF, 2);
}
// The list's highlight frame around its second row, "In blocks", and not around the first.
bool InBlocksHighlighted(const Shot& s) {
  return MouseModeListShown(s) && display_test::near(s.at(650, 450), 0xC8C8C8, 2) &&
         !display_test::near(s.at(650, 410), 0xC8C8C8, 2);
}

// The viewer's picture: the dark bar over the bottom 100 rows, and many colours above it,
// as only textured faces give.
bool BarShown(const Shot& s) {
  if (s.width != Width || s.height != Height) return false;
  for (int y = Height - 100; y < Height; y += 9)
    for (int x = 0; x < Width; x += 31)
      if (s.at(x, y) != 0x323200) return false;
  return true;
}
int ColoursAboveBar(const Shot& s) {
  std::set<unsigned> colours;
  for (int y = 0; y < Height - 100; y += 2)
    for (int x = 0; x < Width; x += 2) colours.insert(s.at(x, y));
  return int(colours.size());
}
bool TexturedWalls(const Shot& s) { return BarShown(s) && ColoursAboveBar(s) > 200; }

// The layers of a saved map as read back from its bytes: -1 empty, 1..N a texture. The file
// leaves out the editor's column 0 and row 0, so editor cell (c, r) is file cell (c-1, r-1).
struct SavedMap {
  bool ok = false;
  int width = 0, height = 0, textures = 0;
  std::vector<int32_t> layers[3];
  int32_t at(MapLayer layer, int column, int row) const {
    return layers[layer][size_t(row - 1) * width + size_t(column - 1)];
  }
};

SavedMap ReadMap(const std::string& path) {
  SavedMap m;
  MapLayout layout;
  if (MapFileInspect(path, layout) != MAP_OK) return m;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m.width = layout.GridWidth;
  m.height = layout.GridHeight;
  m.textures = layout.Header.TextureCount;
  for (int layer = 0; layer < 3; ++layer) {
    m.layers[layer].resize(size_t(m.width) * m.height);
    std::memcpy(m.layers[layer].data(), bytes.data() + layout.LayerOffset[layer],
                m.layers[layer].size() * 4);
  }
  m.ok = true;
  return m;
}

class EditorToViewer : public EditorOnDisplay {
 protected:
  // "Set Grid", its mouse mode list opened on the arrow, "In blocks" (the list's second row)
  // clicked, and the dialog left with Esc, which keeps what the list chose. The list empties
  // the keys typed before it opens, so each step waits for the picture of the one before.
  void PaintInBlocks() {
    ClickButton(SetGrid.x, SetGrid.y);
    ASSERT_TRUE(WaitFor(GridSetupShown)) << "Grid Setup opens";
    Click(584 + 4, 415 + 4);
    ASSERT_TRUE(WaitFor(MouseModeListShown)) << "the mouse mode list opens";
    MouseTo(600, 415 + 22);
    ASSERT_TRUE(WaitFor(InBlocksHighlighted)) << "the list follows the pointer";
    Tool({"xdotool", "click", "1"});
    ASSERT_TRUE(WaitFor([](const Shot& s) { return GridSetupShown(s) && !MouseModeListShown(s); }))
        << "the list closes on the click";
    Key("Escape");
    ASSERT_TRUE(WaitFor(MapScreenShown)) << "back on the map screen after Grid Setup";
  }

  void TearDown() override {
    if (viewer_.pid > 0) display_test::kill_child(viewer_);
    EditorOnDisplay::TearDown();
  }
  display_test::Child viewer_;
};

}  // namespace

TEST_F(EditorToViewer, MapPaintedInTheEditorIsWalkedWithTexturedWalls) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());

  // A ring of walls round the viewer's starting cell, file cell (5, 5), which is the editor's
  // (6, 6): one side dragged with the button held, two clicked cell by cell, and the last
  // one, after the turn to blocks, as a block dragged from its right end to its left.
  ASSERT_NO_FATAL_FAILURE(DragCells(2, 2, 8, 2));
  for (int row = 3; row <= 7; ++row) {
    ASSERT_NO_FATAL_FAILURE(ClickCell(2, row));
    ASSERT_NO_FATAL_FAILURE(ClickCell(8, row));
  }
  ASSERT_NO_FATAL_FAILURE(PaintInBlocks());
  ASSERT_NO_FATAL_FAILURE(BlockDrag(8, 8, 2, 8));
  ClickButton(DrawFloor.x, DrawFloor.y);
  ASSERT_TRUE(WaitFor([](const Shot& s) { return !Latched(s, DrawWall); })) << "Draw Floor latches";
  ASSERT_NO_FATAL_FAILURE(BlockDrag(3, 3, 7, 7));
  ClickButton(DrawWall.x, DrawWall.y);
  ASSERT_TRUE(WaitFor([](const Shot& s) { return !Latched(s, DrawFloor); })) << "Draw Wall latches";

  ClickButton(SaveMap.x, SaveMap.y);
  ASSERT_NO_FATAL_FAILURE(EnterMapName("road"));
  std::string path;
  ASSERT_TRUE(Eventually([&] { return FileInFolder(folder_ + "/map", "road.MAP", &path); }))
      << "the map is saved as road.MAP";
  ASSERT_TRUE(WaitFor(MapScreenShown)) << "back to the editor after saving";
  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);

  // What the editor wrote: the ring in the wall layer, the floor inside it, one texture.
  const SavedMap map = ReadMap(path);
  ASSERT_TRUE(map.ok);
  EXPECT_EQ(map.textures, 1);
  int walls = 0;
  for (int row = 2; row <= 8; ++row)
    for (int column = 2; column <= 8; ++column) {
      bool ring = row == 2 || row == 8 || column == 2 || column == 8;
      EXPECT_EQ(map.at(LAYER_WALL, column, row), ring ? 1 : -1) << column << "," << row;
      walls += ring;
    }
  EXPECT_EQ(walls, 24);
  int floors = 0;
  for (int row = 1; row <= 10; ++row)
    for (int column = 1; column <= 10; ++column) {
      bool inside = row >= 3 && row <= 7 && column >= 3 && column <= 7;
      EXPECT_EQ(map.at(LAYER_FLOOR, column, row), inside ? 1 : -1) << column << "," << row;
      floors += map.at(LAYER_FLOOR, column, row) == 1;
    }
  EXPECT_EQ(floors, 25) << "the floor block fills the inside of the ring";

  // The viewer beside the editor in the same folder, started on the map's name.
  std::filesystem::copy_file(std::string(RUN_DIR) + "/viewer", folder_ + "/viewer");
  viewer_ = display_test::spawn({folder_ + "/viewer", "road"});
  const Shot shot = display_test::screenshot_until(TexturedWalls);
  EXPECT_TRUE(BarShown(shot)) << display_test::stderr_text(viewer_);
  EXPECT_GT(ColoursAboveBar(shot), 200) << "textured walls above the bar";
  Key("Escape");
  EXPECT_EQ(display_test::wait_exit(viewer_), 0);
}

}  // namespace editor_e2e
