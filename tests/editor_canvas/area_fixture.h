// A fresh model (columns and rows 0 .. 10 by 0 .. 8) with the icons the area dialogs load,
// and scripted right-button drags over the canvas.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/canvas/area_tools.h"
#include "editor/canvas/map_screen.h"
#include "tests/editor_model/model_fixture.h"

class AreaTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    for (const char* icon : {"oke.ico", "ko.ico", "dvojsipka.bmp"})
      std::filesystem::copy_file(std::string(RUN_DIR) + "/ico/" + icon, std::string("ico/") + icon);
  }

  static void Latch(int button) {
    for (int i : {BtnDrawWall, BtnDrawCeiling, BtnDrawFloor})
      ToolButtons(i).Active = i == button ? 1 : 0;
  }
  // The screen pixel at the middle of a canvas cell, with the view at its start.
  static int CellX(int column) { return 10 + 25 * column; }
  static int CellY(int row) { return 5 + 25 * row; }

  // The right button goes down at (px, py) (taken, as the canvas step has taken it), moves
  // half way and comes up at (rx, ry) over the next frames.
  static void ScriptDrag(int px, int py, int rx, int ry) {
    headless::mouse(headless::NOW, 0, px, py, 2);
    mouse_poll();
    headless::mouse(headless::AFTER_FRAMES, 1, (px + rx) / 2, (py + ry) / 2, 2);
    headless::mouse(headless::AFTER_FRAMES, 2, rx, ry, 0);
  }
  // Keys that choose item `item` of an open list: Down to it, then Enter.
  static void ScriptChoice(int item) {
    for (int i = 1; i < item; ++i) headless::key(headless::NOW, 0, 0, SCAN_DOWN);
    headless::key(headless::NOW, 0, 13);
  }
  static void ScriptEsc() { headless::key(headless::NOW, 0, 27); }

  // A whole selection from cell (c1, r1) to cell (c2, r2) with area menu item `item`.
  static MapFrame Select(int c1, int r1, int c2, int r2, int item) {
    ScriptDrag(CellX(c1), CellY(r1), CellX(c2), CellY(r2));
    ScriptChoice(item);
    MapFrame f;
    AreaSelectionStep(f);
    return f;
  }

  // Every texture layer painted with distinct values, heights and objects, so that a moved
  // or lost cell shows.
  void FillMap() {
    for (int y = 0; y <= 8; ++y)
      for (int x = 0; x <= 10; ++x) {
        const int32_t v = -(100 * y + x + 2);
        WallGrid(x, y) = v;
        CeilingGrid(x, y) = v - 10000;
        FloorGrid(x, y) = v - 20000;
        CellKindGrid(x, y) = 123;
        ObjectGrid(x, y) = 1000 + 100 * y + x;
        SoundGrid(x, y) = 2000 + 100 * y + x;
        WallHeightGrid(x, y) = {float(x), float(y), 7, 8};
        CeilingHeightGrid(x, y) = {float(x) + 100, float(y), 9, 10};
        FloorHeightGrid(x, y) = {float(x) + 200, float(y), 11, 12};
      }
  }

  static bool NoErrors() { return error_log().empty() && headless::boxes().empty(); }
};

// Everything the map holds for one cell.
struct CellState {
  int32_t wall, ceiling, floor, kind, object, sound;
  HeightRecord wall_h, ceiling_h, floor_h;
};
inline bool SameHeights(const HeightRecord& a, const HeightRecord& b) {
  return a.HeightFrom == b.HeightFrom && a.HeightTo == b.HeightTo &&
         a.TextureSpan == b.TextureSpan && a.TextureEffect == b.TextureEffect;
}
inline bool operator==(const CellState& a, const CellState& b) {
  return a.wall == b.wall && a.ceiling == b.ceiling && a.floor == b.floor && a.kind == b.kind &&
         a.object == b.object && a.sound == b.sound && SameHeights(a.wall_h, b.wall_h) &&
         SameHeights(a.ceiling_h, b.ceiling_h) && SameHeights(a.floor_h, b.floor_h);
}
inline void PrintTo(const CellState& c, std::ostream* os) {
  *os << "{wall " << c.wall << " ceiling " << c.ceiling << " floor " << c.floor << " kind "
      << c.kind << " object " << c.object << " sound " << c.sound << " heights "
      << c.wall_h.HeightFrom << "/" << c.wall_h.HeightTo << " " << c.ceiling_h.HeightFrom << "/"
      << c.ceiling_h.HeightTo << " " << c.floor_h.HeightFrom << "/" << c.floor_h.HeightTo << "}";
}

inline CellState CellAt(int x, int y) {
  return {WallGrid(x, y),       CeilingGrid(x, y),       FloorGrid(x, y),
          CellKindGrid(x, y),   ObjectGrid(x, y),        SoundGrid(x, y),
          WallHeightGrid(x, y), CeilingHeightGrid(x, y), FloorHeightGrid(x, y)};
}

// The whole map, cell by cell, indexed [y][x].
using MapCells = std::vector<std::vector<CellState>>;
inline MapCells AllCells() {
  MapCells m(WallGrid.hi2 + 1);
  for (int y = 0; y <= WallGrid.hi2; ++y)
    for (int x = 0; x <= WallGrid.hi1; ++x) m[y].push_back(CellAt(x, y));
  return m;
}
// Compares cell by cell so that a failure names the cell.
inline void ExpectCells(const MapCells& want) {
  for (int y = 0; y < static_cast<int>(want.size()); ++y)
    for (int x = 0; x < static_cast<int>(want[y].size()); ++x)
      EXPECT_EQ(CellAt(x, y), want[y][x]) << "cell (" << x << ", " << y << ")";
}

// What "Delete all in this area" leaves in a cell.
inline CellState Cleared(CellState c) {
  c.wall = c.ceiling = c.floor = c.kind = c.object = 0;
  for (HeightRecord* h : {&c.wall_h, &c.ceiling_h, &c.floor_h}) h->HeightFrom = h->HeightTo = 0;
  return c;
}

// The pixels of an image, rows top to bottom.
inline std::vector<uint32_t> Pixels(Handle image) {
  std::vector<uint32_t> p;
  for (int y = 0; y < image_height(image); ++y)
    for (int x = 0; x < image_width(image); ++x) p.push_back(pixel_get(image, x, y));
  return p;
}
