// The comment box: nothing without a chosen texture, its size and place (always on the
// screen), the pointer triangle, and the colour class of every character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor_canvas/hover_fixture.h"

namespace {

class CommentBoxTest : public HoverTest {
 protected:
  void SetUp() override {
    HoverTest::SetUp();
    CurrentTexture = float(AddLoaded());
  }
  // Twelve lines, the first `first` and the others short.
  static Array1<std::string> Lines(const std::string& first, int n = 12) {
    Array1<std::string> lines;
    array_redim(lines, 1, n);
    lines(1) = first;
    for (int i = 2; i <= n; ++i) lines(i) = "ab";
    return lines;
  }
  // Whether the box stands at (bx, by), w by h: its side borders, its inner border and the
  // fill inside. The pointer triangle may paint over the edge that faces the point.
  static bool BoxAt(int bx, int by, int w, int h) {
    int mid = by + h / 2;
    return Pixel(bx, mid) == Grey && Pixel(bx + w, mid) == Grey && Pixel(bx + 1, mid) == Yellow &&
           Pixel(bx + w - 1, mid) == Yellow && Pixel(bx + 2, by + 2) == Grey &&
           Pixel(bx + w - 2, by + h - 2) == Grey && Pixel(bx + 1, by + 1) == Yellow &&
           Pixel(bx + w - 1, by + h - 1) == Yellow && (bx == 0 || Pixel(bx - 1, mid) != Grey);
  }
};

TEST_F(CommentBoxTest, NoChosenTextureDrawsNothing) {
  for (float current : {0.0f, -1.0f, 3.0f}) {
    CurrentTexture = current;
    int images = ValidImages();
    ShowCommentBox(Lines("texture nr: 1"), 300, 300);
    EXPECT_EQ(CountColor(Yellow), 0) << current;
    EXPECT_EQ(CountColor(Grey), 0) << current;
    EXPECT_EQ(ValidImages(), images);
  }
}

TEST_F(CommentBoxTest, ScratchImageIsFreedAndDestinationKept) {
  int images = ValidImages();
  ShowCommentBox(Lines("x"), 300, 300);
  EXPECT_EQ(ValidImages(), images);
  EXPECT_EQ(dest_get(), 0);
  EXPECT_EQ(font_get(), 8);
}

TEST_F(CommentBoxTest, PlacedBesideThePointAsTheRuleSays) {
  // A longest line of 36 characters makes the box 298 wide; 12 lines make it 106 high.
  const std::string line(36, 'x');
  const int w = 298, h = 106;
  struct Case {
    int x, y, bx, by;
  };
  const Case cases[] = {
      {400, 300, 410, 310},  // room to the right is more than twice the width: right
      {420, 300, 112, 310},  // room 296: left of the point
      {300, 640, 310, 524},  // near the bottom: above
      {300, 40, 310, 50},    // near the top: below
  };
  for (const Case& c : cases) {
    dest_clear(0);
    ShowCommentBox(Lines(line), int16_t(c.x), int16_t(c.y));
    EXPECT_TRUE(BoxAt(c.bx, c.by, w, h)) << c.x << "," << c.y;
  }
}

TEST_F(CommentBoxTest, SideThatRunsOffTheScreenGivesWayToTheOther) {
  struct Case {
    int chars, lines, x, y, bx, by;
  };
  const Case cases[] = {
      {48, 12, 200, 300, 210, 310},  // 394 wide: the rule says right, and it fits
      {48, 12, 300, 300, 310, 310},  // the rule says left, which would start at -104
      {48, 12, 500, 300, 96, 310},   // left fits
      {4, 40, 100, 200, 110, 210},   // 330 high: above would start at -140
      {4, 40, 100, 450, 110, 110},   // above fits
  };
  for (const Case& c : cases) {
    dest_clear(0);
    ShowCommentBox(Lines(std::string(c.chars, 'x'), c.lines), int16_t(c.x), int16_t(c.y));
    EXPECT_TRUE(BoxAt(c.bx, c.by, 8 * c.chars + 10, 8 * c.lines + 10)) << c.x << "," << c.y;
  }
}

TEST_F(CommentBoxTest, BoxTooLargeForEitherSideIsPulledOntoTheScreen) {
  struct Case {
    int chars, lines, x, y, bx, by;
  };
  const Case cases[] = {
      {100, 12, 500, 300, 0, 310},  // 810 wide
      {100, 12, 300, 300, 0, 310},
      {100, 80, 500, 300, 0, 0},   // 810 wide and 650 high
  };
  for (const Case& c : cases) {
    dest_clear(0);
    ShowCommentBox(Lines(std::string(c.chars, 'x'), c.lines), int16_t(c.x), int16_t(c.y));
    EXPECT_TRUE(BoxAt(c.bx, c.by, 8 * c.chars + 10, 8 * c.lines + 10)) << c.x << "," << c.y;
  }
}

TEST_F(CommentBoxTest, EveryPointOfTheCanvasKeepsTheWholeBoxOnScreen) {
  // The widest first line the hover information makes, in every corner of the canvas.
  const std::string line = "texture nr: 123 object type: Zed, strop a zem, ";
  const int w = 8 * int(line.size()) + 10, h = 106;
  for (int x : {24, 200, 470, 700, 919})
    for (int y : {19, 120, 400, 665}) {
      dest_clear(0);
      ShowCommentBox(Lines(line), int16_t(x), int16_t(y));
      int found = 0;
      for (int by = 0; by + h < 768; ++by)
        for (int bx = 0; bx + w < 1024; ++bx)
          if (Pixel(bx + 2, by + 2) == Grey && BoxAt(bx, by, w, h))
            ++found;
      EXPECT_EQ(found, 1) << x << "," << y;
    }
}

TEST_F(CommentBoxTest, PointerJoinsTheFacingEdgeToThePoint) {
  // Below the point: the base lies on the top edge; above it: on the bottom edge.
  ShowCommentBox(Lines("xxxxxxxxxx"), 400, 300);  // 90 wide, box at (410, 310)
  int c = 410 + 45;
  EXPECT_EQ(Pixel(c - 20, 308), Yellow);  // inside the triangle, just outside the box
  EXPECT_EQ(Pixel(400, 300), Grey);       // the tip
  dest_clear(0);
  ShowCommentBox(Lines("xxxxxxxxxx"), 400, 640);  // box above, (410, 524) to (500, 630)
  EXPECT_EQ(Pixel(c - 20, 632), Yellow);
  EXPECT_EQ(Pixel(400, 640), Grey);
}

TEST_F(CommentBoxTest, NarrowBoxHasTheWholeTriangleBase) {
  ShowCommentBox(Lines("x", 1), 400, 300);  // 18 by 18 box at (410, 310)
  EXPECT_TRUE(BoxAt(410, 310, 18, 18));
  int c = 410 + 9;
  EXPECT_EQ(Pixel(c - 30, 310), Grey);  // the base's ends lie beyond the box
  EXPECT_EQ(Pixel(c + 30, 310), Grey);
}

// The colour every glyph pixel of character k (from 0) of line i takes, or 0 when the cell
// shows no glyph pixel; 1 when the cell holds more than one colour.
Color CellColor(int bx, int by, int w, const std::string& line, int i, int k) {
  int off = (w - 8 * int(line.size())) / 2;
  int cx = bx + off + 8 * k, cy = by + 8 * i - 1;
  Color seen = 0;
  for (int y = cy; y < cy + 8; ++y)
    for (int x = cx; x < cx + 8; ++x) {
      Color p = pixel_get(0, x, y);
      if (p == 0xFFFFFF00) continue;
      if (seen != 0 && seen != p) return 1;
      seen = p;
    }
  return seen;
}

TEST_F(CommentBoxTest, EachCharacterTakesTheColourOfItsClass) {
  const Color blue = 0xFF062CFF, black = 0xFF000000, red = 0xFFFF0000;
  struct Case {
    char c;
    Color color;
  };
  const Case cases[] = {{'0', blue}, {'5', blue},  {'9', blue},  {'a', black}, {'z', black},
                        {':', black}, {'W', red},  {'A', red},   {'-', red},   {'.', red},
                        {'/', red},  {';', red},   {'~', red},   {'\x82', red}};
  std::string line;
  for (const Case& k : cases) line += k.c;
  Array1<std::string> lines = Lines("ab");
  lines(12) = line;  // the widest line: no margin but the 5 pixels
  ShowCommentBox(lines, 400, 300);
  int w = 8 * int(line.size()) + 10;
  ASSERT_TRUE(BoxAt(410, 310, w, 106));
  for (int k = 0; k < int(line.size()); ++k)
    EXPECT_EQ(CellColor(410, 310, w, line, 12, k), cases[k].color) << "character " << k;
  EXPECT_EQ(color_foreground_get(), red);  // the colour of the last character stays
}

TEST_F(CommentBoxTest, LabelLineIsColouredWordByWord) {
  const std::string line = "WALL height from: 2";
  Array1<std::string> lines = Lines(line);
  ShowCommentBox(lines, 400, 300);
  int w = 8 * int(line.size()) + 10;
  std::string expected = "RRRR_bbbbbb_bbbbb_B";  // R red, b black, B blue, _ blank
  for (int k = 0; k < int(line.size()); ++k) {
    Color want = expected[k] == 'R' ? 0xFFFF0000 : expected[k] == 'b' ? 0xFF000000
               : expected[k] == 'B' ? 0xFF062CFF : 0;
    EXPECT_EQ(CellColor(410, 310, w, line, 1, k), want) << "character " << k;
  }
}

TEST_F(CommentBoxTest, LinesStandEightPixelsApartFromTheTop) {
  Array1<std::string> lines = Lines("xx");
  for (int i = 2; i <= 12; ++i) lines(i) = "";
  lines(12) = "xx";
  ShowCommentBox(lines, 400, 300);  // box 26 wide at (410, 310)
  // Line 1 starts at by + 7, line 12 at by + 95: the rows above each stay yellow.
  auto row_has_ink = [](int y) {
    for (int x = 415; x < 431; ++x)
      if (pixel_get(0, x, y) == 0xFF000000) return true;
    return false;
  };
  EXPECT_FALSE(row_has_ink(310 + 6));
  bool line1 = false, line12 = false;
  for (int y = 317; y < 325; ++y) line1 |= row_has_ink(y);
  for (int y = 405; y < 413; ++y) line12 |= row_has_ink(y);
  EXPECT_TRUE(line1);
  EXPECT_TRUE(line12);
  for (int y = 325; y < 405; ++y) EXPECT_FALSE(row_has_ink(y)) << y;
}

}  // namespace
