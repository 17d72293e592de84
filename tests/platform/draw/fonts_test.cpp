/*
 * Tests text drawing on headless images, both with the built-in 8-pixel-wide fonts of height 8, 14
 * and 16 and with fonts loaded from TrueType files, whose handles are at least 1000. The Fonts
 * fixture resets the headless platform before each test. Its make() creates an image, makes it the
 * drawing destination and fills it with PAPER, so every later pixel reads as untouched, glyph
 * (INK) or cell background (BACK). glyph_bit and cell_shows rebuild the expected picture of a
 * built-in glyph from the same tables the drawing code uses. TextArea narrows the image to a 5 by
 * 3 cell grid to test printing, wrapping and scrolling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/font_data.h"
#include "platform/headless/control.h"
#include "platform/image_store.h"
#include "platform/platform.h"

namespace {

// The three colours are opaque and differ in every channel, so a drawn pixel can never be mistaken
// for an untouched one.
constexpr Color PAPER = 0xFF00FF00;  // what lies under the text before it is drawn
constexpr Color INK = 0xFFFF0000;
constexpr Color BACK = 0xFF0000FF;
// The caption font is read from the run directory, and the regular one from a fixed system path,
// so tests that load it need that file installed.
const std::string CAPTION_FONT = std::string(RUN_DIR) + "/arial.ttf";
const std::string REGULAR_FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Any height other than 8 or 14 falls back to the 8x16 table, the same one the large font uses.
const unsigned char* builtin(int height) {
  switch (height) {
    case 8: return font_cp437_8x8;
    case 14: return font_cp437_8x14;
    default: return font_cp437_8x16;
  }
}

// Each glyph is `height` bytes, one per row, with the leftmost pixel in the top bit. For 'A' at
// height 8, row r is byte 65 * 8 + r = 520 + r, and column 3 is tested with mask 0x80 >> 3 = 0x10.
bool glyph_bit(int height, unsigned char code, int row, int col) {
  return builtin(height)[code * height + row] & (0x80 >> col);
}

struct Fonts : testing::Test {
  Handle image = 0;

  void SetUp() override { headless::reset(); }

  // The fill and the colours are written straight into the image rather than through drawing
  // calls, so nothing but the test's own calls touches it. dest_set makes later text calls land
  // here.
  Image& make(int width, int height, Color fill = PAPER) {
    image = image_new(width, height);
    dest_set(image);
    Image& img = *image_get(image);
    std::fill(img.pixels.begin(), img.pixels.end(), fill);
    img.foreground = INK;
    img.background = BACK;
    return img;
  }
  // Pixels are stored row-major, so (x, y) is at y * width + x.
  uint32_t at(int x, int y) { return image_get(image)->pixels[y * image_get(image)->width + x]; }
  int ink_count() {
    int n = 0;
    for (uint32_t p : image_get(image)->pixels) n += p != PAPER;
    return n;
  }
  // Whether the text cell (col, row) of a built-in font shows `code` in mode 1 colours.
  bool cell_shows(int col, int row, int height, unsigned char code) {
    // In mode 1 every cell pixel must be INK or BACK, so a cell matches only if its background is
    // filled too. A blank cell is one that matches the space glyph exactly.
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < 8; ++c)
        if (at(col * 8 + c, row * height + r) != (glyph_bit(height, code, r, c) ? INK : BACK))
          return false;
    return true;
  }
  bool cell_blank(int col, int row, int height) { return cell_shows(col, row, height, ' '); }
};

// The expected rows are written out by hand, so this pins the table entry itself and not only that
// drawing agrees with the table. Drawn at (1, 1) in keep mode, everything outside columns and rows
// 1..8 must stay PAPER.
TEST_F(Fonts, DownArrowOfTheSmallFontIsDrawnExactly) {
  make(10, 10);
  font_set(8);
  print_mode_set(2);
  text_print_at(1, 1, std::string(1, char(31)));
  const char* rows[8] = {"........", "########", "########", ".######.",
                         "..####..", "...##...", "........", "........"};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool in_cell = x >= 1 && x <= 8 && y >= 1 && y <= 8;
      bool set = in_cell && rows[y - 1][x - 1] == '#';
      EXPECT_EQ(at(x, y), set ? INK : PAPER) << "pixel " << x << "," << y;
    }
}

// Each listed row set is the glyph the test names as code page 865's at that code. The table's
// glyph must differ from it and have at least three rows with any bit set.
TEST(BuiltinFonts, CodePage437GlyphsReplaceTheNordicOnes) {
  struct Case {
    int height;
    unsigned char code;
    std::vector<unsigned char> nordic;  // the glyph code page 865 has there
  };
  const std::vector<Case> cases = {
      {8, 0x9B, {0x00, 0x02, 0x7C, 0xCE, 0xD6, 0xE6, 0x7C, 0x80}},
      {8, 0x9D, {0x3A, 0x6C, 0xCE, 0xD6, 0xE6, 0x6C, 0xB8, 0x00}},
      {8, 0xAF, {0x00, 0xC6, 0x7C, 0xC6, 0xC6, 0x7C, 0xC6, 0x00}},
      {14, 0x9B, {0, 0, 0, 0, 0, 0, 0x7C, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0, 0}},
      {14, 0x9D, {0, 0, 0x04, 0x7C, 0xCE, 0xCE, 0xD6, 0xD6, 0xD6, 0xE6, 0xE6, 0x7C, 0x40, 0}},
      {14, 0xAF, {0, 0, 0, 0, 0, 0xC6, 0x7C, 0xC6, 0xC6, 0xC6, 0x7C, 0xC6, 0, 0}},
      {16, 0x9B, {0, 0, 0, 0, 0, 0x7C, 0xC6, 0xCE, 0xD6, 0xE6, 0xC6, 0x7C, 0, 0, 0, 0}},
      {16, 0x9D, {0, 0x04, 0x7C, 0xCE, 0xCE, 0xD6, 0xD6, 0xD6, 0xD6, 0xE6, 0xE6, 0x7C, 0x40, 0, 0, 0}},
      {16, 0xAF, {0, 0, 0, 0, 0xC6, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0xC6, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const unsigned char* g = builtin(c.height) + c.code * c.height;
    std::vector<unsigned char> ours(g, g + c.height);
    int ink = 0;
    for (unsigned char row : ours) ink += row != 0;
    EXPECT_GE(ink, 3) << "8x" << c.height << " code " << int(c.code);
    EXPECT_NE(ours, c.nordic) << "8x" << c.height << " code " << int(c.code);
  }
  // The three differ from one another in every size.
  for (int h : {8, 14, 16}) {
    // Slices of h bytes each: 0x9B is compared with 0x9D, and 0x9D with 0xAF.
    const unsigned char* f = builtin(h);
    EXPECT_NE(std::vector<unsigned char>(f + 0x9B * h, f + 0x9C * h),
              std::vector<unsigned char>(f + 0x9D * h, f + 0x9E * h));
    EXPECT_NE(std::vector<unsigned char>(f + 0x9D * h, f + 0x9E * h),
              std::vector<unsigned char>(f + 0xAF * h, f + 0xB0 * h));
  }
}

// A built-in font's handle is its height and its width is 8, so "Hello" measures 5 * 8 = 40. A
// loaded font reports width 0 and its requested size as height. The log is cleared before each bad
// handle, so error_last shows only that call.
TEST_F(Fonts, SizesOfBuiltInAndLoadedFonts) {
  make(16, 16);
  for (int h : {8, 14, 16}) {
    EXPECT_EQ(font_width(h), 8);
    EXPECT_EQ(font_height(h), h);
    font_set(h);
    EXPECT_EQ(font_get(), h);
    EXPECT_EQ(text_width("Hello"), 40);
    EXPECT_EQ(text_width(""), 0);
  }
  Handle f = font_load(CAPTION_FONT, 9, "BOLD");
  ASSERT_GE(f, 1000);
  EXPECT_EQ(font_width(f), 0);
  EXPECT_EQ(font_height(f), 9);
  EXPECT_EQ(error_last(), 0);
  for (Handle bad : {-1, 0, 12, 999}) {
    error_log_clear();
    font_width(bad);
    EXPECT_EQ(error_last(), ERR_INVALID_HANDLE) << bad;
  }
}

// A fresh image starts with the 16-high font selected.
TEST_F(Fonts, NewImagesUseTheLargeFont) {
  make(8, 8);
  EXPECT_EQ(font_get(), 16);
}

// Whole cells and cells cut by every edge of the image.
TEST_F(Fonts, FillModeColoursTheWholeCellKeepModeOnlyTheGlyph) {
  struct Spot {
    int x, y;
  };
  // Cells at negative coordinates or near the far edges are cut on the left/top or right/bottom.
  // Each image pixel is mapped back into the cell: for the cell at (-3, -2), image pixel (0, 0) is
  // glyph column 3, row 2. Mode 2 leaves non-glyph pixels as PAPER.
  for (int mode : {1, 2})
    for (Spot cell : {Spot{2, 3}, Spot{-3, -2}, Spot{7, 6}, Spot{-5, 9}}) {
      make(12, 12);
      font_set(8);
      print_mode_set(mode);
      text_print_at(cell.x, cell.y, "A");
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          int col = x - cell.x, row = y - cell.y;
          bool in_cell = col >= 0 && col < 8 && row >= 0 && row < 8;
          Color want = PAPER;
          if (in_cell && glyph_bit(8, 'A', row, col))
            want = INK;
          else if (in_cell && mode == 1)
            want = BACK;
          EXPECT_EQ(at(x, y), want) << "mode " << mode << " cell at " << cell.x << "," << cell.y
                                    << " pixel " << x << "," << y;
        }
    }
}

// Code 219 sets every pixel of the cell, so (3, 3) must be exactly half-alpha white blended over
// opaque black, as blend_pixel computes it.
TEST_F(Fonts, TranslucentInkBlendsOverWhatLiesBelow) {
  Image& img = make(8, 8, 0xFF000000);
  img.foreground = 0x80FFFFFF;
  font_set(8);
  print_mode_set(2);
  text_print_at(0, 0, std::string(1, char(219)));  // full block
  EXPECT_EQ(at(3, 3), blend_pixel(0xFF000000, 0x80FFFFFF));
}

// The same value is used for x and y. The ties 2.5 -> 2 and 3.5 -> 4 show that halves go to the
// even neighbour, and 13.71 -> 14 rounds normally. Because the full block sets every cell pixel,
// the first INK pixel found by the scan is the cell's top-left corner.
TEST_F(Fonts, PositionIsRoundedHalfToEven) {
  struct Case {
    double x;
    int column;
  };
  for (Case c : {Case{13.71, 14}, Case{21.33, 21}, Case{14.67, 15}, Case{2.5, 2}, Case{3.5, 4}}) {
    make(40, 40);
    font_set(8);
    print_mode_set(2);
    text_print_at(c.x, c.x, std::string(1, char(219)));
    int first_x = -1, first_y = -1;
    // The outer loop stops once first_y is set; the break only leaves the inner loop.
    for (int y = 0; y < 40 && first_y < 0; ++y)
      for (int x = 0; x < 40; ++x)
        if (at(x, y) == INK) {
          first_x = x;
          first_y = y;
          break;
        }
    EXPECT_EQ(first_x, c.column) << c.x;
    EXPECT_EQ(first_y, c.column) << c.x;
  }
}

// The 16-high cells of the first print cover rows -10..5 from column -4, so (0, 0) lies inside
// them, and the second print covers (7, 7). (0, 7) is below row 5 and left of column 6, so it must
// stay PAPER. The print at 1e12 must draw nothing.
TEST_F(Fonts, TextOutsideTheImageIsClipped) {
  make(8, 8);
  font_set(16);
  text_print_at(-4, -10, "WW");
  text_print_at(6, 6, "WW");
  text_print_at(-1e12, 1e12, "W");
  EXPECT_TRUE(at(0, 0) == INK || at(0, 0) == BACK);  // lower rows of the first print
  EXPECT_TRUE(at(7, 7) == INK || at(7, 7) == BACK);  // top-left of the second print
  EXPECT_EQ(at(0, 7), PAPER);                        // below the first, left of the second
}

// The width of a joined string must equal the sum of its parts, so text_width is a plain sum of
// per-character advances with nothing added across the join.
TEST_F(Fonts, LoadedFontIsProportionalAndMeasuresByAdvances) {
  make(100, 20);
  Handle f = font_load(CAPTION_FONT, 9, "BOLD");
  ASSERT_GE(f, 1000);
  font_set(f);
  EXPECT_EQ(font_get(), f);
  EXPECT_LT(text_width("iiii"), text_width("WWWW"));
  EXPECT_EQ(text_width("Add Texture"), text_width("Add ") + text_width("Texture"));
  EXPECT_GT(text_width("i"), 0);
  font_set(8);
  EXPECT_EQ(text_width("iiii"), 32);
}

// The font is loaded again after a full reset, and the pixels must match exactly, so rasterising
// at the fractional x of 13.71 is repeatable. The handle must not collide with the built-in
// handles 8, 14 and 16.
TEST_F(Fonts, CaptionFontDrawsTheSamePixelsEveryTime) {
  std::vector<uint32_t> first;
  for (int run = 0; run < 2; ++run) {
    headless::reset();
    make(52, 33);
    Handle f = font_load(CAPTION_FONT, 9, "BOLD");
    ASSERT_GE(f, 1000);
    ASSERT_NE(f, 8);
    ASSERT_NE(f, 14);
    ASSERT_NE(f, 16);
    font_set(f);
    print_mode_set(2);
    text_print_at(13.71, 10, "Delete ");
    text_print_at(13.71, 20, "Ceiling");
    if (run == 0)
      first = image_get(image)->pixels;
    else
      EXPECT_EQ(image_get(image)->pixels, first);
  }
  EXPECT_GT(ink_count(), 40);
}

// Ink is allowed only in rows 10..18, the 9-high line that starts at y = 10, descenders of "gjpqy"
// included. It must also lie left of w + 1.
TEST_F(Fonts, LoadedGlyphsStayInsideTheirCell) {
  make(120, 30);
  Handle f = font_load(CAPTION_FONT, 9, "BOLD");
  ASSERT_GE(f, 1000);
  font_set(f);
  print_mode_set(2);
  std::string text = "Height Ceiling Object Map gjpqy";
  text_print_at(0, 10, text);
  int w = text_width(text);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x)
      if (at(x, y) != PAPER) {
        EXPECT_GE(y, 10);
        EXPECT_LE(y, 18);
        EXPECT_LT(x, w + 1);
      }
  EXPECT_GT(ink_count(), 60);
}

// Mode 1 with a loaded font fills a box text_width wide and 9 high (the font height) from (5, 4),
// that is rows 4..12. BACK may appear nowhere else, though glyph ink may.
TEST_F(Fonts, LoadedFontFillModeFillsAdvanceByHeight) {
  make(60, 20);
  Handle f = font_load(CAPTION_FONT, 9, "BOLD");
  ASSERT_GE(f, 1000);
  font_set(f);
  print_mode_set(1);
  text_print_at(5, 4, "Ok");
  int w = text_width("Ok");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      bool in_box = x >= 5 && x < 5 + w && y >= 4 && y < 13;
      if (in_box)
        EXPECT_NE(at(x, y), PAPER) << x << "," << y;
      else  // a glyph may reach past its advance, but no fill lies there
        EXPECT_NE(at(x, y), BACK) << x << "," << y;
    }
}

TEST_F(Fonts, BoldOptionEmboldensOnlyARegularFace) {
  // INK has no green and PAPER full green, so after blending, how far green fell below 255
  // measures a pixel's coverage. The sum over the image is the total ink.
  auto ink_of = [&](const std::string& file, const std::string& options) {
    make(120, 20);
    Handle f = font_load(file, 9, options);
    EXPECT_GE(f, 1000) << file;
    font_set(f);
    print_mode_set(2);
    text_print_at(0, 4, "Delete Texture");
    int ink = 0;
    for (uint32_t p : image_get(image)->pixels)
      if (p != PAPER) ink += 255 - (p >> 8 & 255);  // coverage, from how far green fell
    return ink;
  };
  // On the caption font the option, here in lower case, leaves the ink sum the same as no option.
  EXPECT_GT(ink_of(REGULAR_FONT, "BOLD"), ink_of(REGULAR_FONT, ""));
  EXPECT_EQ(ink_of(CAPTION_FONT, "bold"), ink_of(CAPTION_FONT, ""));
}

// A missing file, an empty name, size 0 and a file that is not a font each give -1, and none of
// them sets the error state.
TEST_F(Fonts, LoadFailuresGiveMinusOne) {
  make(8, 8);
  EXPECT_EQ(font_load("no such font.ttf", 9, "BOLD"), -1);
  EXPECT_EQ(font_load("", 9, ""), -1);
  EXPECT_EQ(font_load(CAPTION_FONT, 0, ""), -1);
  EXPECT_EQ(font_load(std::string(SOURCE_DIR) + "/platform/platform.h", 9, ""), -1);
  EXPECT_EQ(error_last(), 0);
}

// After each failed font_set the previous font stays selected. A freed handle counts as invalid,
// just like -1.
TEST_F(Fonts, SelectingAnInvalidFontRaises258AndKeepsTheFont) {
  make(8, 8);
  font_set(8);
  font_set(-1);
  EXPECT_EQ(error_last(), ERR_INVALID_HANDLE);
  EXPECT_EQ(font_get(), 8);
  error_log_clear();
  Handle f = font_load(CAPTION_FONT, 9, "BOLD");
  font_free(f);
  font_set(f);
  EXPECT_EQ(error_last(), ERR_INVALID_HANDLE);
  EXPECT_EQ(font_get(), 8);
}

// The font is freed while still selected, so both measuring and drawing fall back to the 16-high
// built-in font: "ab" is 2 * 8 = 16 wide. cell_shows passing also means the default print mode
// fills the cell with BACK.
TEST_F(Fonts, FreedFontStillSelectedDrawsInTheLargeFont) {
  make(16, 16);
  Handle f = font_load(CAPTION_FONT, 9, "BOLD");
  font_set(f);
  font_free(f);
  EXPECT_EQ(text_width("ab"), 16);
  text_print_at(0, 0, "A");
  EXPECT_TRUE(cell_shows(0, 0, 16, 'A'));
}

// The handle must survive a round trip through float, and a font handle must not count as an
// image.
TEST_F(Fonts, HandlesOfLoadedFontsAreDistinct) {
  make(8, 8);
  Handle a = font_load(CAPTION_FONT, 9, "BOLD");
  Handle b = font_load(CAPTION_FONT, 12, "");
  EXPECT_NE(a, b);
  EXPECT_EQ(font_height(b), 12);
  EXPECT_EQ(static_cast<Handle>(static_cast<float>(b)), b);
  EXPECT_FALSE(image_valid(a));
}

// A 5 by 3 cell text area of the 8x8 font.
struct TextArea : Fonts {
  // 40 by 24 pixels of 8x8 cells gives 5 columns and 3 rows. Filling with BACK makes untouched
  // cells match cell_blank.
  void SetUp() override {
    Fonts::SetUp();
    make(40, 24, BACK);
    font_set(8);
  }
};

// text_print ends with a new line unless told not to, so "C" starts row 1 and "D" follows it.
// After two line ends cursor_y is 2 * 8 = 16.
TEST_F(TextArea, MessageEndsWithANewLine) {
  text_print("AB");
  text_print("C", false);
  text_print("D");
  EXPECT_TRUE(cell_shows(0, 0, 8, 'A'));
  EXPECT_TRUE(cell_shows(1, 0, 8, 'B'));
  EXPECT_TRUE(cell_shows(0, 1, 8, 'C'));
  EXPECT_TRUE(cell_shows(1, 1, 8, 'D'));
  EXPECT_EQ(image_get(image)->cursor_x, 0);
  EXPECT_EQ(image_get(image)->cursor_y, 16);
}

// After "CDE" only 2 cells remain, so "FGH" moves whole to the next line, leaving cell 3 blank.
// "IJ" then fits the last 2 cells of row 1 without a new line.
TEST_F(TextArea, ItemThatDoesNotFitStartsANewLine) {
  text_print("CDE", false);
  text_print("FGH", false);
  EXPECT_TRUE(cell_shows(2, 0, 8, 'E'));
  EXPECT_TRUE(cell_blank(3, 0, 8));
  EXPECT_TRUE(cell_shows(0, 1, 8, 'F'));
  EXPECT_TRUE(cell_shows(2, 1, 8, 'H'));
  text_print("IJ", false);  // exactly fills the line
  EXPECT_TRUE(cell_shows(4, 1, 8, 'J'));
}

// Seven characters over 5 columns: the item breaks after 'E', and the line end leaves the cursor
// at row 2 (y 16).
TEST_F(TextArea, ItemLongerThanALineWraps) {
  text_print("ABCDEFG");
  EXPECT_TRUE(cell_shows(4, 0, 8, 'E'));
  EXPECT_TRUE(cell_shows(0, 1, 8, 'F'));
  EXPECT_TRUE(cell_shows(1, 1, 8, 'G'));
  EXPECT_EQ(image_get(image)->cursor_y, 16);
}

// The third line end would put the cursor at y 24, the bottom edge, so the page scrolls up 8
// pixels and the cursor stays at 16. Later, "VWXYZ" needs 5 cells but only 4 remain after "4", so
// the page scrolls again.
TEST_F(TextArea, PassingTheBottomScrollsUpOneRow) {
  text_print("1");
  text_print("2");
  text_print("3");  // its line end passes the bottom
  EXPECT_TRUE(cell_shows(0, 0, 8, '2'));
  EXPECT_TRUE(cell_shows(0, 1, 8, '3'));
  EXPECT_TRUE(cell_blank(0, 2, 8));
  EXPECT_EQ(image_get(image)->cursor_y, 16);
  text_print("4", false);
  EXPECT_TRUE(cell_shows(0, 2, 8, '4'));
  text_print("VWXYZ", false);  // does not fit the rest of the bottom line
  EXPECT_TRUE(cell_shows(0, 0, 8, '3'));
  EXPECT_TRUE(cell_shows(0, 1, 8, '4'));
  EXPECT_TRUE(cell_shows(0, 2, 8, 'V'));
  EXPECT_TRUE(cell_shows(4, 2, 8, 'Z'));
}

// Going home moves the cursor without clearing, so the 'B' printed earlier stays next to the new
// 'C'.
TEST_F(TextArea, CursorHomeStartsAtTheTopLeft) {
  text_print("AB");
  text_cursor_home();
  text_print("C", false);
  EXPECT_TRUE(cell_shows(0, 0, 8, 'C'));
  EXPECT_TRUE(cell_shows(1, 0, 8, 'B'));
}

// A 16-high line never fits in 5 rows, yet printing must neither move the cursor down nor fail.
TEST_F(Fonts, PrintingOnAnImageLowerThanALineIsHarmless) {
  make(20, 5);
  font_set(16);
  text_print("ABC");
  text_print("DEF");
  EXPECT_EQ(image_get(image)->cursor_y, 0);
}

}  // namespace
