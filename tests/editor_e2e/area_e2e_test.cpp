// The editor on a private display: cells painted, an area selected with the right button
// and cleared from the area menu.
#include <gtest/gtest.h>

#include <string>

#include "editor_e2e/editor_on_display.h"

namespace editor_e2e {
namespace {

// Centre of a canvas cell with the view at its start.
int CellX(int column) { return 23 + 25 * (column - 1) + 12; }
int CellY(int row) { return 18 + 25 * (row - 1) + 12; }

// A cell shows the same picture as the reference cell when a few pixels across it agree.
bool LooksLike(const Shot& s, int column, int row, int ref_column, int ref_row) {
  for (int d : {-8, -3, 0, 4, 9})
    if (!display_test::near(s.at(CellX(column) + d, CellY(row) + d / 2),
                            s.at(CellX(ref_column) + d, CellY(ref_row) + d / 2), 2))
      return false;
  return true;
}

class EditorArea : public EditorOnDisplay {
 protected:
  static void PaintCell(int column, int row) {
    Click(CellX(column), CellY(row));
    ASSERT_TRUE(WaitFor([&](const Shot& s) { return CellPainted(s, CellX(column), CellY(row)); }))
        << "cell " << column << "," << row << " painted";
  }
  // Off the canvas, so that no hover box covers the cells looked at.
  static void MouseAway() { MouseTo(990, 400); }
  // Pressed at the centre of one cell, dragged through a cell between to another, released
  // there.
  static void RightDrag(int c1, int r1, int c2, int r2) {
    ASSERT_NO_FATAL_FAILURE(CanvasPress(3, CellX(c1), CellY(r1)));
    ASSERT_NO_FATAL_FAILURE(CanvasDragTo(CellX((c1 + c2) / 2), CellY((r1 + r2) / 2)));
    ASSERT_NO_FATAL_FAILURE(CanvasDragTo(CellX(c2), CellY(r2)));
    ButtonUp(3);
  }
};

TEST_F(EditorArea, SelectAnAreaWithTheRightButtonAndClearItFromTheMenu) {
  ASSERT_TRUE(Start()) << display_test::stderr_text(editor_);
  ASSERT_NO_FATAL_FAILURE(AddTextureThroughPicker());
  for (int row = 2; row <= 4; ++row)
    for (int column = 2; column <= 5; ++column) ASSERT_NO_FATAL_FAILURE(PaintCell(column, row));
  MouseAway();
  const int empty_column = 12, empty_row = 12;  // never painted
  auto painted = [&](const Shot& s) {
    for (int row = 2; row <= 4; ++row)
      for (int column = 2; column <= 5; ++column)
        if (LooksLike(s, column, row, empty_column, empty_row)) return false;
    return true;
  };
  ASSERT_TRUE(WaitFor(painted)) << "the twelve cells show the texture";

  // From cell (4, 3) up and left to cell (2, 2): the menu opens at the release point.
  const int rx = CellX(2), ry = CellY(2);
  ASSERT_NO_FATAL_FAILURE(RightDrag(4, 3, 2, 2));
  auto menu = [&](const Shot& s) {
    return display_test::near(s.at(rx + 12, ry + 12), 0x9B9B9B, 2) &&
           display_test::near(s.at(rx + 14, ry + 60), 0x464646, 2);
  };
  ASSERT_TRUE(WaitFor(menu)) << "the area menu opens beside the release point";
  Key("Return");  // the first item, "Delete all in this area", is highlighted
  MouseAway();

  auto cleared = [&](const Shot& s) {
    for (int row = 2; row <= 4; ++row)
      for (int column = 2; column <= 5; ++column) {
        const bool inside = column <= 4 && row <= 3;
        if (LooksLike(s, column, row, empty_column, empty_row) != inside) return false;
      }
    return true;
  };
  EXPECT_TRUE(WaitFor(cleared)) << "the area is empty again, the cells around it are not";

  ClickButton(Quit.x, Quit.y);
  ASSERT_TRUE(WaitFor(QuitQuestionShown));
  ClickButton(No.x, No.y);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
}  // namespace editor_e2e
