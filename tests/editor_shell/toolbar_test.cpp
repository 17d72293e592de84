// The toolbar: caption layout, the faces' pixels, which face each button shows for the
// pointer, the held button and the dialog mode, and its strict edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/shell/toolbar.h"
#include "editor_shell/shell_fixture.h"

namespace {

constexpr Color HoverOutline = 0xFFE3E37F, HoverFill = 0xFF7F7F7F;
constexpr Color NormalOutline = 0xFF898989, NormalFill = 0xFF6B6B6B;
constexpr Color Backdrop = 0xFF102030;

class Toolbar : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    EditorStartUp();
  }
  // The toolbar drawn over a plain screen with the pointer at (x, y).
  static float DrawWithPointer(int x, int y, bool held) {
    dest_set(display_get());
    dest_clear(Backdrop);
    headless::mouse(headless::NOW, 0, x, y, held ? 1 : 0);
    while (mouse_poll() != 0) {
    }
    return ToolbarHitTest();
  }
  // The face button i shows at its own place, read from its outline's top-left corner.
  static Color FaceAt(int i, int dx = 0, int dy = 0) {
    return Screen(ToolButtons(i).X + 7 + dx, ToolButtons(i).Y + 7 + dy);
  }
};

}  // namespace

TEST_F(Toolbar, CaptionsAreLaidOutOnOneOrTwoLines) {
  struct Row {
    int button;
    std::string line1;
    double x1, y1;
    std::string line2;
    double x2;
  };
  const std::vector<Row> rows = {
      {1, "Add ", 18, 10, "Texture", 13.714},      {2, "Wall ", 16, 10, "Height", 14.667},
      {3, "Load ", 16, 10, "Map", 21.333},         {4, "Save ", 16, 10, "Map", 21.333},
      {5, "New ", 18, 10, "Map", 21.333},          {6, "Add ", 18, 10, "Object", 14.667},
      {7, "Delete ", 13.714, 10, "Object", 14.667}, {8, "Rotate ", 13.714, 10, "Object", 14.667},
      {9, "Set ", 18, 10, "Grid", 18},             {10, "Draw ", 16, 10, "Floor", 16},
      {11, "Draw ", 16, 10, "Ceiling", 13.714},    {12, "Draw ", 16, 10, "Wall", 18},
      {14, "Delete ", 13.714, 10, "Texture", 13.714},
      {13, "Quit", 18, 15, "", 0},                 {15, "Yes", 21.333, 15, "", 0},
      {0, "Ok\xFF", 21.333, 15, "", 0},            {16, "No\xFF", 21.333, 15, "", 0}};
  for (const Row& r : rows) {
    const CaptionLayout l = ButtonCaptionLayout(ToolButtons(r.button).Caption);
    EXPECT_EQ(l.Line1, r.line1) << r.button;
    EXPECT_NEAR(l.X1, r.x1, 0.001) << r.button;
    EXPECT_EQ(l.Y1, r.y1) << r.button;
    EXPECT_EQ(l.Line2, r.line2) << r.button;
    if (!r.line2.empty()) {
      EXPECT_NEAR(l.X2, r.x2, 0.001) << r.button;
      EXPECT_EQ(l.Y2, 20) << r.button;
    }
  }
  // A caption with a blank but under six characters stays on one line.
  const CaptionLayout shortCaption = ButtonCaptionLayout("Go on         ");
  EXPECT_EQ(shortCaption.Line1, "Go on");
  EXPECT_EQ(shortCaption.Line2, "");
  EXPECT_EQ(shortCaption.Y1, 15);
}

TEST_F(Toolbar, FacesAreABoxOnATransparentMarginWithTheirCaption) {
  struct Face {
    Handle image;
    Color outline, fill, text;
  };
  const ToolButton& b = ToolButtons(1);
  for (Face f : {Face{b.ImageHover, HoverOutline, HoverFill, 0xFFFFFFFF},
                 Face{b.ImageNormal, NormalOutline, NormalFill, 0xFF010101}}) {
    EXPECT_EQ(pixel_get(f.image, 7, 7), f.outline);
    EXPECT_EQ(pixel_get(f.image, 49, 29), f.outline);
    EXPECT_EQ(pixel_get(f.image, 8, 8), f.fill);
    EXPECT_EQ(pixel_get(f.image, 48, 28), f.fill);
    for (auto [x, y] : {std::pair{6, 6}, {50, 30}, {0, 0}, {51, 32}, {28, 6}, {28, 30}})
      EXPECT_EQ(pixel_get(f.image, x, y), 0u) << x << "," << y;
    // Glyph edges are blended into the fill; their cores have the caption colour.
    int text = 0, marked = 0;
    for (int y = 8; y <= 28; ++y)
      for (int x = 8; x <= 48; ++x) {
        text += pixel_get(f.image, x, y) == f.text;
        marked += pixel_get(f.image, x, y) != f.fill;
      }
    EXPECT_GT(text, 10);
    EXPECT_GT(marked, 60);
  }
}

TEST_F(Toolbar, TheEdgesOfAButtonAreOutsideIt) {
  const int X = ToolButtons(3).X, Y = ToolButtons(3).Y;  // "Load Map"
  struct Case {
    int x, y;
    float result;
  };
  for (Case c : {Case{X, Y + 10, 0}, Case{X + 10, Y, 0}, Case{X + 52, Y + 10, 0},
                 Case{X + 10, Y + 33, 0}, Case{X + 1, Y + 1, 3}, Case{X + 51, Y + 32, 3}}) {
    EXPECT_EQ(DrawWithPointer(c.x, c.y, true), c.result) << c.x << "," << c.y;
    if (c.result == 0) {
      EXPECT_EQ(FaceAt(3), NormalOutline) << c.x << "," << c.y;
    }
    // Pressed: the hover face one pixel down and right.
    if (c.result == 3) {
      EXPECT_EQ(FaceAt(3, 1, 1), HoverOutline) << c.x << "," << c.y;
    }
  }
}

TEST_F(Toolbar, AHeldButtonIsReportedOnEveryCallAndOnlyOverAButton) {
  const int x = CentreX(3), y = CentreY(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawWithPointer(x, y, true), 3);
  EXPECT_EQ(DrawWithPointer(x, y, false), 0);
  EXPECT_EQ(FaceAt(3), HoverOutline);  // hovered, not pressed
  EXPECT_EQ(DrawWithPointer(100, 100, true), 0);
}

TEST_F(Toolbar, OnlyTheLatchedDrawButtonShowsItsHoverFaceAwayFromThePointer) {
  EXPECT_EQ(DrawWithPointer(100, 100, false), 0);
  EXPECT_EQ(FaceAt(BtnDrawWall), HoverOutline);
  EXPECT_EQ(FaceAt(BtnDrawFloor), NormalOutline);
  EXPECT_EQ(FaceAt(BtnDrawCeiling), NormalOutline);
  for (int i = 1; i <= 14; ++i) {
    if (i != BtnDrawWall) {
      EXPECT_EQ(FaceAt(i), NormalOutline) << i;
    }
  }
}

TEST_F(Toolbar, APressedLatchedButtonShowsThePressedBoxOnePixelBeyondItsHoverBox) {
  const int X = ToolButtons(BtnDrawWall).X, Y = ToolButtons(BtnDrawWall).Y;
  EXPECT_EQ(DrawWithPointer(X + 20, Y + 20, true), BtnDrawWall);
  EXPECT_EQ(Screen(X + 7, Y + 7), HoverOutline);    // the hover face at its own place
  EXPECT_EQ(Screen(X + 50, Y + 20), HoverOutline);  // the pressed box's right column
  EXPECT_EQ(Screen(X + 20, Y + 30), HoverOutline);  // and its bottom row
  EXPECT_EQ(Screen(X + 49, Y + 20), HoverOutline);  // the hover box's own outline
  EXPECT_EQ(Screen(X + 51, Y + 20), Backdrop);
}

TEST_F(Toolbar, InADialogOnlyYesAndNoAreDrawnAndReported) {
  DialogMode = 1;
  EXPECT_EQ(DrawWithPointer(CentreX(3), CentreY(3), true), 0);
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(FaceAt(i), Backdrop) << i;
  EXPECT_EQ(FaceAt(BtnYes), NormalOutline);
  EXPECT_EQ(FaceAt(BtnNo), NormalOutline);
  EXPECT_EQ(DrawWithPointer(CentreX(BtnYes), CentreY(BtnYes), true), BtnYes);
  EXPECT_EQ(DrawWithPointer(CentreX(BtnNo), CentreY(BtnNo), true), BtnNo);
  DialogMode = 0;
  EXPECT_EQ(DrawWithPointer(CentreX(BtnYes), CentreY(BtnYes), true), 0);
  EXPECT_EQ(FaceAt(BtnYes), Backdrop);
}

TEST_F(Toolbar, TheMarkAfterOkAndNoIsNotDrawn) {
  // "No" and its byte 255 against "No" alone, written at the same place: the same pixels.
  Handle plain = image_new(52, 33);
  dest_set(plain);
  font_set(static_cast<Handle>(ButtonFont));
  box_draw(7, 7, 49, 29, NormalOutline);
  box_fill(8, 8, 48, 28, NormalFill);
  print_mode_set(2);
  color_set_foreground(0xFF010101);
  text_print_at(ButtonCaptionLayout(ToolButtons(BtnNo).Caption).X1, 15, "No");
  dest_set(display_get());
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 52; ++x)
      ASSERT_EQ(pixel_get(ToolButtons(BtnNo).ImageNormal, x, y), pixel_get(plain, x, y)) << x << "," << y;
}
