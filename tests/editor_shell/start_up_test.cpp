// The editor's start-up: the state the model is left in, the settings' map size and its
// rounding, the icons and button faces, and the ways start-up ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/model/settings.h"
#include "editor/shell/editor_main.h"
#include "editor_shell/shell_fixture.h"

namespace {

using StartUp = ShellTest;

// Both axes run from 0 to the given size inclusive, so a width of 100 means 101 columns.
template <typename T>
void ExpectBounds(const Grid2<T>& g, int w, int h, const char* name) {
  EXPECT_EQ(g.lo1, 0) << name;
  EXPECT_EQ(g.hi1, w) << name;
  EXPECT_EQ(g.lo2, 0) << name;
  EXPECT_EQ(g.hi2, h) << name;
}

// All nine grids must share one set of bounds.
void ExpectGrids(int w, int h) {
  ExpectBounds(WallGrid, w, h, "WallGrid");
  ExpectBounds(CeilingGrid, w, h, "CeilingGrid");
  ExpectBounds(FloorGrid, w, h, "FloorGrid");
  ExpectBounds(ObjectGrid, w, h, "ObjectGrid");
  ExpectBounds(CellKindGrid, w, h, "CellKindGrid");
  ExpectBounds(SoundGrid, w, h, "SoundGrid");
  ExpectBounds(WallHeightGrid, w, h, "WallHeightGrid");
  ExpectBounds(CeilingHeightGrid, w, h, "CeilingHeightGrid");
  ExpectBounds(FloorHeightGrid, w, h, "FloorHeightGrid");
}

// The settings file with every default but the map size.
void WriteSettingsWithMapSize(float w, float h) {
  ModelClear();
  LoadSettings();  // writes the defaults
  // The sizes are floats so cases can carry fractions such as 100.5 into the file.
  MapWidth = w;
  MapHeight = h;
  SaveSettings();
}

}  // namespace

TEST_F(StartUp, WithoutASettingsFileEverythingHasItsStartValue) {
  EditorStartUp();
  EXPECT_TRUE(std::filesystem::exists("editor.ini"));
  // With no settings file, the grids take the default size of 100 by 100.
  ExpectGrids(100, 100);
  // Every 25th cell is sampled, both edges included. The OR is zero only if all four grids are
  // zero at that cell.
  for (int y = 0; y <= 100; y += 25)
    for (int x = 0; x <= 100; x += 25)
      EXPECT_EQ(WallGrid(x, y) | CeilingGrid(x, y) | FloorGrid(x, y) | CellKindGrid(x, y), 0);
  EXPECT_EQ(GridColor, 0xFFFFFFFFu);
  EXPECT_EQ(ShowGrid, 1);
  EXPECT_EQ(CommentDelay, 2);
  EXPECT_EQ(WallHeightFrom, -2);
  EXPECT_EQ(WallHeightTo, 2);
  EXPECT_EQ(CeilingHeightFrom, 2);
  EXPECT_EQ(FloorHeightTo, -2);
  EXPECT_EQ(CopyInsertMode, 1);

  // The texture list holds a single slot, 0, with handle 0 and an empty path.
  ASSERT_EQ(TextureList.lo, 0);
  ASSERT_EQ(TextureList.hi, 0);
  EXPECT_EQ(TextureList(0).Handle, 0);
  EXPECT_EQ(TextureList(0).FilePath, "");
  EXPECT_EQ(CurrentTexture, 0);
  EXPECT_EQ(PaletteFirst, 0);
  EXPECT_EQ(PaletteLast, 6);
  EXPECT_EQ(PaletteSelected, 0);
  EXPECT_EQ(DialogMode, 0);
  EXPECT_EQ(CopyRect.X1 | CopyRect.Y1 | CopyRect.X2 | CopyRect.Y2, 0);
  EXPECT_EQ(ActiveLayer(), 1);
  // Of the 17 buttons, 0 to 16, only Draw Wall starts active.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(ToolButtons(i).Active, i == BtnDrawWall ? 1 : 0) << i;
  EXPECT_FLOAT_EQ(LastMouseTime, timer_seconds());
  EXPECT_TRUE(error_log().empty());
  // The screen is the display page, 1024 by 768, and nothing is presented before the loop.
  EXPECT_EQ(image_width(display_get()), 1024);
  EXPECT_EQ(image_height(display_get()), 768);
  EXPECT_TRUE(headless::frames().empty());
}

TEST_F(StartUp, MapSizeFromTheSettingsIsRoundedHalfToEven) {
  struct Case {
    float size;
    int bound;
  };
  // Ties go to the even neighbour: 100.5 gives 100, 101.5 gives 102, 99.5 gives 100 and 998.5
  // gives 998. A value that is not a tie, such as 12.4, goes to the nearest, 12.
  for (Case c : {Case{100.5f, 100}, Case{101.5f, 102}, Case{99.5f, 100}, Case{12.4f, 12},
                 Case{998.5f, 998}}) {
    WriteSettingsWithMapSize(c.size, 20);
    EditorStartUp();
    ExpectGrids(c.bound, 20);
    EXPECT_EQ(MapWidth, c.size);  // the setting itself keeps its fraction
  }
}

TEST_F(StartUp, TheToolbarTableHoldsEveryButton) {
  EditorStartUp();
  struct Row {
    int index;
    std::string caption;
    int x, y;
  };
  // Every caption is padded to 14 characters. Ok and No carry the byte 0xFF after their text,
  // within that width.
  const std::vector<Row> rows = {
      {0, std::string("Ok\xFF") + "           ", 612, 580},
      {1, "Add Texture   ", 945, 680},  {2, "Wall Height   ", 825, 720},
      {3, "Load Map      ", 765, 680},  {4, "Save Map      ", 765, 720},
      {5, "New Map       ", 705, 680},  {6, "Add Object    ", 885, 680},
      {7, "Delete Object ", 885, 720},  {8, "Rotate Object ", 825, 680},
      {9, "Set Grid      ", 705, 720},  {10, "Draw Floor    ", 645, 680},
      {11, "Draw Ceiling  ", 645, 720}, {12, "Draw Wall     ", 585, 680},
      {13, "Quit          ", 585, 720}, {14, "Delete Texture", 945, 720},
      {15, "Yes           ", 412, 380}, {16, std::string("No\xFF") + "           ", 480, 380}};
  ASSERT_EQ(ToolButtons.lo, 0);
  ASSERT_EQ(ToolButtons.hi, 16);
  for (const Row& r : rows) {
    const ToolButton& b = ToolButtons(r.index);
    EXPECT_EQ(b.Caption, r.caption) << r.index;
    EXPECT_EQ(b.X, r.x) << r.index;
    EXPECT_EQ(b.Y, r.y) << r.index;
    EXPECT_EQ(b.Flag2, 0) << r.index;
    // Both faces of each button are 52 by 33.
    for (Handle face : {b.ImageHover, b.ImageNormal}) {
      ASSERT_TRUE(image_valid(face)) << r.index;
      EXPECT_EQ(image_width(face), 52);
      EXPECT_EQ(image_height(face), 33);
    }
  }
}

TEST_F(StartUp, IconsAreLoadedAndTheFilmStripIconIsTheFilmIconTurned) {
  EditorStartUp();
  ASSERT_EQ(Icons.lo, 0);
  ASSERT_EQ(Icons.hi, 12);
  EXPECT_EQ(Icons(0), 0);
  // Valid image handles here are below -1, so icons 1 to 12 loaded and slot 0 is left at 0.
  for (int i = 1; i <= 12; ++i) EXPECT_LT(Icons(i), -1) << i;
  const int w = image_width(Icons(6)), h = image_height(Icons(6));
  EXPECT_EQ(image_width(Icons(12)), w);
  EXPECT_EQ(image_height(Icons(12)), h);
  EXPECT_EQ(CurrentTexture, 0);
  // Turned a quarter counter-clockwise: the film icon's top row becomes the left column,
  // read from the bottom up (one pixel in from the edges the turn may cut).
  int matching = 0, compared = 0;
  for (int x = 1; x < w - 1; ++x) {
    const Color source = pixel_get(Icons(6), x, 1);
    // The column is scaled by h / w, so non-square icons also map. For w = h = 32, x = 1 maps to
    // row 30.
    const int turned_y = h - 1 - x * h / w;
    if (turned_y < 1 || turned_y > h - 2) continue;
    ++compared;
    const Color a = pixel_get(Icons(12), 1, turned_y), b = pixel_get(Icons(12), 1, turned_y - 1),
                c = pixel_get(Icons(12), 1, turned_y + 1);
    // One row either way is accepted, for rounding in the turn.
    matching += a == source || b == source || c == source;
  }
  EXPECT_GT(compared, 0);
  // At least 90% must match, in integer arithmetic. For 30 compared columns, that is 27.
  EXPECT_GE(matching, compared * 9 / 10);
}

TEST_F(StartUp, WithoutTheCaptionFontTheFacesUseTheBuiltInFontAfterOneError) {
  std::filesystem::remove("arial.ttf");
  EditorStartUp();
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(headless::boxes()[0].title.rfind("Unhandled Error #", 0), 0u);
  // ButtonFont falls back to 8, the built-in font's size.
  EXPECT_EQ(ButtonFont, 8);
  // The captions are still written on the faces.
  int text = 0;
  for (int y = 8; y <= 28; ++y)
    for (int x = 8; x <= 48; ++x) text += pixel_get(ToolButtons(1).ImageNormal, x, y) == 0xFF010101;
  EXPECT_GT(text, 0);
}

TEST_F(StartUp, TheCaptionFontIsLoaded) {
  EditorStartUp();
  EXPECT_NE(ButtonFont, -1);
  EXPECT_GT(font_height(static_cast<Handle>(ButtonFont)), 0);
  EXPECT_EQ(font_width(static_cast<Handle>(ButtonFont)), 0);  // proportional, not built in
}

TEST_F(StartUp, AMissingIconEndsTheProgram) {
  // Removing this single icon file is enough to end start-up.
  std::filesystem::remove("ico/invalid.ico");
  EXPECT_THROW(EditorStartUp(), ProgramEnded);
}

TEST_F(StartUp, AMissingCompressionLibraryOrFunctionEndsWithACriticalBoxOnly) {
  struct Case {
    const char* library;
    const char* message;
  };
  for (Case c : {Case{"no_such_compression_h7.dll", "Cannot find dynamic library file"},
                 // A library that exists but lacks the functions.
                 Case{"libm.so.6", "Sub/Function does not exist in dynamic library"}}) {
    // Resetting clears the boxes and frames of the previous case, so each case counts its own.
    headless::reset();
    try {
      BindCompressionLibrary(c.library);
      // This is reached only if binding returned instead of throwing ProgramEnded.
      ADD_FAILURE() << c.library << " did not end the program";
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.code, 0);
    }
    ASSERT_EQ(headless::boxes().size(), 1u) << c.library;
    EXPECT_EQ(headless::boxes()[0].title, "Critical Error");
    EXPECT_EQ(headless::boxes()[0].text, c.message);
    // The program ends before any frame is presented.
    EXPECT_TRUE(headless::frames().empty());
  }
}

TEST_F(StartUp, TheCompressionLibraryByItsOwnNameBinds) {
  // Binding by this name gives no box, unlike the missing library and the library that lacks the
  // functions.
  BindCompressionLibrary("zlib.dll");
  EXPECT_TRUE(headless::boxes().empty());
}
