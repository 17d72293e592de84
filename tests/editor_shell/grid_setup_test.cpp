// "Grid Setup" driven by scripted mouse and keys: what "Done", "Back" and Esc apply, the
// limits of every value, the shrink warning, and the helpers FormatNumber and HasCellsBeyond.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <filesystem>

#include "settings_dialog_fixture.h"

namespace {

// Pointer positions strictly inside the dialog's hit rectangles.
constexpr int DoneX = 340, DoneY = 515, BackX = 680, BackY = 515;
constexpr int WidthUpX = 430, WidthUpY = 370, WidthDownX = 430, WidthDownY = 385;
constexpr int HeightUpX = 430, HeightUpY = 410, HeightDownX = 430, HeightDownY = 426;
constexpr int DelayUpX = 749, DelayUpY = 369, DelayDownX = 749, DelayDownY = 384;
constexpr int ShowGridX = 387, ShowGridY = 337, CommentsX = 707, CommentsY = 337;
constexpr int MinusX = 407, PlusX = 667;
constexpr int RedY = 247, GreenY = 272, BlueY = 297;
constexpr int LayersArrowX = 388, LayersArrowY = 458;  // the layers chooser's arrow at (385, 455)

using GridSetupTest = SettingsDialogTest;

// Deleting the settings file first means the equality below holds only if Done writes every
// setting again, with the same text as before.
TEST_F(GridSetupTest, DoneUntouchedRewritesTheSameSettingsAndKeepsTheMap) {
  const std::string before = Ini();
  std::filesystem::remove("editor.ini");
  // Cell (40, 30) is the last cell of the 40 by 30 map: as the bounds checked below show, the
  // upper bounds are inclusive.
  WallGrid(3, 4) = -5;
  SoundGrid(40, 30) = 7;
  WallHeightGrid(3, 4) = {1.5f, 2.5f, 3, 4};
  Click(1, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_EQ(Ini(), before);
  // No tone sounds, because the size did not shrink.
  EXPECT_TRUE(headless::tones().empty());
  for (const Grid2<int32_t>* g :
       {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid, &SoundGrid}) {
    EXPECT_EQ(array_ubound(*g, 1), 40);
    EXPECT_EQ(array_ubound(*g, 2), 30);
  }
  EXPECT_EQ(WallGrid(3, 4), -5);
  EXPECT_EQ(SoundGrid(40, 30), 7);
  EXPECT_EQ(WallHeightGrid(3, 4).HeightTo, 2.5f);
  EXPECT_EQ(WallHeightGrid(3, 4).TextureEffect, 4);
  EXPECT_TRUE(error_log().empty());
}

// One spinner run: the starting delay, the arrow to hold, how many passes to hold it and the delay
// expected after Done.
struct DelayCase {
  float start;
  int x, y, passes;
  float expected;
};

TEST_F(GridSetupTest, DelayIsEditedInTenthsWithinZeroToFive) {
  // Traces: 2 stepped up twice gives 2.2, once down gives 1.9; 5 held up stays at the top of 5,
  // and 0 held down stays at 0.
  const DelayCase cases[] = {
      {2, DelayUpX, DelayUpY, 0, 2},     {2, DelayUpX, DelayUpY, 2, 2.2f},
      {2, DelayDownX, DelayDownY, 1, 1.9f}, {5, DelayUpX, DelayUpY, 3, 5},
      {0, DelayDownX, DelayDownY, 3, 0},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " stepped " << c.passes);
    Restart();
    CommentDelay = c.start;
    if (c.passes > 0) Click(1, c.x, c.y, c.passes);
    // Done comes passes + 3 frames on, so it never lands inside the held arrow's passes.
    Click(c.passes + 3, DoneX, DoneY);
    GridSetupDialog();
    EXPECT_EQ(CommentDelay, c.expected);
    // Settings row 7 holds the delay as number_text_f32 writes it, trimmed.
    EXPECT_EQ(IniValue(7), string_trim(number_text_f32(c.expected)));
    // The last frame shows the value as the dialog edits it.
    EXPECT_TRUE(ShowsText(LastFrame(), 710, 375, FormatNumber(c.expected, 3)));
  }
}

// Traces: 40 up twice gives 42; 10 held down stays at 10; 998 up three times stops at 999; height
// 12 down four times stops at 10; 997 up five times stops at 999.
TEST_F(GridSetupTest, MapSizeStaysWithinTenTo999) {
  struct SizeCase {
    int w, h, x, y, passes, expectW, expectH;
  };
  const SizeCase cases[] = {
      {40, 30, WidthUpX, WidthUpY, 2, 42, 30},      {10, 30, WidthDownX, WidthDownY, 3, 10, 30},
      {998, 30, WidthUpX, WidthUpY, 3, 999, 30},    {40, 12, HeightDownX, HeightDownY, 4, 40, 10},
      {40, 997, HeightUpX, HeightUpY, 5, 40, 999},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Restart();
    MapWidth = static_cast<float>(c.w);
    MapHeight = static_cast<float>(c.h);
    // ModelInit sizes the grids from MapWidth and MapHeight, so each case starts from its own map.
    ModelInit();
    Click(1, c.x, c.y, c.passes);
    Click(c.passes + 3, DoneX, DoneY);
    GridSetupDialog();
    // Width is read from one grid and height from another, so more than one grid must follow a
    // resize.
    EXPECT_EQ(array_ubound(WallGrid, 1), c.expectW);
    EXPECT_EQ(array_ubound(FloorHeightGrid, 2), c.expectH);
    EXPECT_EQ(MapWidth, c.expectW);
    EXPECT_EQ(MapHeight, c.expectH);
    EXPECT_EQ(IniValue(2), std::to_string(c.expectW));
    EXPECT_EQ(IniValue(3), std::to_string(c.expectH));
  }
}

TEST_F(GridSetupTest, ColourComponentsStayWithinTheirByte) {
  // Bytes from the top: alpha FF, red 00, green FF, blue 80, which is 128.
  GridColor = 0xFF00FF80;
  Click(1, MinusX, RedY, 3);    // red 0 stays 0
  Click(6, PlusX, GreenY, 3);   // green 255 stays 255
  Click(11, MinusX, BlueY, 2);  // blue 128 becomes 126
  Click(15, PlusX, RedY, 1);    // red 1
  Click(18, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_EQ(GridColor, 0xFF01FF7Eu);
  // The settings store the colour as the decimal of the whole unsigned value.
  EXPECT_EQ(IniValue(4), std::to_string(0xFF01FF7Eu));
  // The preview shows the colour being made.
  const headless::Frame& f = headless::frames()[16];
  // (725, 270) lies in the colour preview, the same point the slider test reads.
  EXPECT_EQ(headless::frame_pixel(f, 725, 270), 0xFF01FF7Eu);
}

// A component of 0 centres its mark at x 430 and 255 centres it at 645; each mark is seven pixels
// wide, so red at 255 covers 642 to 648 and green at 0 covers 427 to 433, and the pixels just
// outside must differ.
TEST_F(GridSetupTest, SliderMarksSpanFrom430To645) {
  GridColor = 0xFFFF0000;  // red at 255, green and blue at 0
  // Esc at the first frame closes the dialog, so the first frame shows the colours exactly as they
  // were set.
  KeyAt(1, 27);
  GridSetupDialog();
  const headless::Frame& f = headless::frames().front();
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
  EXPECT_EQ(headless::frame_pixel(f, 642, 244), red);
  EXPECT_EQ(headless::frame_pixel(f, 648, 244), red);
  EXPECT_NE(headless::frame_pixel(f, 641, 244), red);
  EXPECT_NE(headless::frame_pixel(f, 649, 244), red);
  EXPECT_EQ(headless::frame_pixel(f, 427, 270), green);
  EXPECT_EQ(headless::frame_pixel(f, 433, 276), green);
  EXPECT_NE(headless::frame_pixel(f, 426, 270), green);
  EXPECT_NE(headless::frame_pixel(f, 434, 270), green);
  EXPECT_EQ(headless::frame_pixel(f, 725, 270), red);  // the preview
}

TEST_F(GridSetupTest, HeldCheckBoxTogglesOncePerPass) {
  ASSERT_EQ(ShowGrid, 1);
  Click(1, ShowGridX, ShowGridY, 3);
  Click(6, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_EQ(ShowGrid, 0);  // three passes: off, on, off
  EXPECT_NEAR(headless::clock(), 0.6, 1e-9);  // a pause of 0.2 s after each toggle
}

TEST_F(GridSetupTest, CommentsSwitchDimsAndFreesTheDelay) {
  ShowComments = 0;
  CommentDelay = 1;
  Click(1, DelayUpX, DelayUpY, 2);  // ignored while comments are off
  // Turning comments on frees the delay spinner, so only the second pair of presses counts: 1
  // becomes 1.2.
  Click(5, CommentsX, CommentsY);
  Click(8, DelayUpX, DelayUpY, 2);
  Click(12, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_EQ(ShowComments, 1);
  EXPECT_EQ(CommentDelay, 1.2f);
  EXPECT_TRUE(ShowsText(LastFrame(), 710, 375, "1.2"));
}

// Width grows by three to 43 and height by two to 32; old cells keep their values and every new
// cell, including each field of the height grids, is zero.
TEST_F(GridSetupTest, GrowingPlaysNoToneAndAddsEmptyCells) {
  WallGrid(40, 30) = -9;
  CeilingHeightGrid(40, 30) = {1, 2, 3, 4};
  Click(1, WidthUpX, WidthUpY, 3);
  Click(6, HeightUpX, HeightUpY, 2);
  Click(10, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_TRUE(headless::tones().empty());
  EXPECT_EQ(array_ubound(SoundGrid, 1), 43);
  EXPECT_EQ(array_ubound(CeilingHeightGrid, 2), 32);
  EXPECT_EQ(WallGrid(40, 30), -9);
  EXPECT_EQ(CeilingHeightGrid(40, 30).TextureSpan, 3);
  EXPECT_EQ(WallGrid(43, 32), 0);
  EXPECT_EQ(CeilingHeightGrid(41, 31).HeightFrom, 0);
  EXPECT_EQ(CeilingHeightGrid(43, 0).TextureEffect, 0);
}

TEST_F(GridSetupTest, ShrinkingOverEmptyCellsTonesAndAppliesAtOnce) {
  // Five steps down give a width of 35, so nothing lies beyond it and no warning box opens, yet
  // one tone still sounds.
  WallGrid(35, 3) = -4;  // in the column equal to the new width: kept, no warning
  Click(1, WidthDownX, WidthDownY, 5);
  Click(8, DoneX, DoneY);
  GridSetupDialog();
  ASSERT_EQ(headless::tones().size(), 1u);
  EXPECT_EQ(headless::tones()[0].frequency, 450);
  // The tone lasts 0.1 / 18.2 seconds.
  EXPECT_NEAR(headless::tones()[0].seconds, 0.1 / 18.2, 1e-6);
  EXPECT_EQ(array_ubound(WallGrid, 1), 35);
  EXPECT_EQ(WallGrid(35, 3), -4);
  EXPECT_EQ(IniValue(2), "35");
}

enum Answer { ENTER, ESC, CLICK_YES, CLICK_NO };
// One warning answer: the grid that gets a painted cell beyond the new height, how the box is
// answered, and whether the edits are kept.
struct WarningCase {
  const char* name;
  Grid2<int32_t>* painted;
  Answer answer;
  bool applies;
};

// Cases are named by their name alone in test listings.
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class GridWarningTest : public SettingsDialogTest,
                        public testing::WithParamInterface<WarningCase> {};

TEST_P(GridWarningTest, WarningAnswersApplyOrDiscardEverything) {
  const WarningCase c = GetParam();
  const std::string iniBefore = Ini();
  const uint32_t colourBefore = GridColor;
  (*c.painted)(3, 29) = -4;  // beyond the new height of 25
  const int imagesBefore = AllValidImages();
  // Besides the shrink, a check box and the blue component change, so the answer must keep or drop
  // all three together.
  Click(1, HeightDownX, HeightDownY, 5);
  Click(8, ShowGridX, ShowGridY);
  Click(11, MinusX, BlueY);
  Click(14, DoneX, DoneY);
  switch (c.answer) {
    // Enter and the press at (465, 388) keep the edits; Esc and the press at (585, 388) drop them,
    // as the cases below expect.
    case ENTER: KeyAt(17, 13); break;
    case ESC: KeyAt(17, 27); break;
    case CLICK_YES: Press(17, 465, 388); break;
    case CLICK_NO: Press(17, 585, 388); break;
  }
  GridSetupDialog();
  EXPECT_EQ(headless::tones().size(), 1u);
  // The warning box was shown over the dialog.
  EXPECT_EQ(headless::frame_pixel(LastFrame(), 355, 400), 0xFFFF0000u);
  // The warning box gives back every image it took.
  EXPECT_EQ(AllValidImages(), imagesBefore);
  if (c.applies) {
    EXPECT_EQ(array_ubound(WallGrid, 2), 25);
    EXPECT_EQ(array_ubound(WallHeightGrid, 2), 25);
    EXPECT_EQ(MapHeight, 25);
    EXPECT_EQ(ShowGrid, 0);
    // Blue is the lowest byte, so one step down lowers the whole value by 1.
    EXPECT_EQ(GridColor, colourBefore - 1);
    EXPECT_EQ(IniValue(3), "25");
  } else {
    EXPECT_EQ(array_ubound(WallGrid, 2), 30);
    EXPECT_EQ((*c.painted)(3, 29), -4);
    EXPECT_EQ(MapHeight, 30);
    EXPECT_EQ(ShowGrid, 1);
    EXPECT_EQ(GridColor, colourBefore);
    EXPECT_EQ(Ini(), iniBefore);
  }
}

// Each answer is tried once, over walls, ceilings and floors; the naming lambda makes each test's
// name its case name.
INSTANTIATE_TEST_SUITE_P(
    Answers, GridWarningTest,
    testing::Values(WarningCase{"WallEnter", &WallGrid, ENTER, true},
                    WarningCase{"CeilingEsc", &CeilingGrid, ESC, false},
                    WarningCase{"FloorClickYes", &FloorGrid, CLICK_YES, true},
                    WarningCase{"WallClickNo", &WallGrid, CLICK_NO, false}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

TEST_F(GridSetupTest, BackAndEscKeepEverythingButTheModes) {
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "Back" : "Esc");
    Restart();
    ModelInit();
    LayersMode = 2;
    // Saving with LayersMode 2 makes the file on disk the baseline that Back and Esc must leave as
    // it is.
    SaveSettings();
    const std::string iniBefore = Ini();
    const uint32_t colourBefore = GridColor;
    // A press held on the layers arrow takes entry 0 once the list opens.
    Press(1, LayersArrowX, LayersArrowY);
    ReleaseWhileWaiting(LayersArrowX, LayersArrowY);
    Click(10, MinusX, RedY, 2);
    Click(15, ShowGridX, ShowGridY);
    Click(20, CommentsX, CommentsY);
    Click(25, WidthDownX, WidthDownY, 3);
    if (back)
      Press(35, BackX, BackY);
    else
      KeyAt(35, 27);
    GridSetupDialog();
    // The layers chooser's pick stays in memory after Back or Esc, while the file below keeps the
    // mode saved before.
    EXPECT_EQ(LayersMode, 0);
    EXPECT_EQ(GridColor, colourBefore);
    EXPECT_EQ(ShowGrid, 1);
    EXPECT_EQ(ShowComments, 1);
    EXPECT_EQ(MapWidth, 40);
    EXPECT_EQ(array_ubound(WallGrid, 1), 40);
    EXPECT_EQ(Ini(), iniBefore);
    EXPECT_TRUE(headless::tones().empty());
  }
}

TEST_F(GridSetupTest, ClickClosingAChooserNeverReachesBackBelowIt) {
  // Short click on the arrow, released during the list's opening pause away from the list.
  Press(1, LayersArrowX, LayersArrowY);
  headless::mouse(headless::AT_TIME, 0.1, 100, 100, 0);
  // Row 3 of the open list lies over "Back".
  Press(6, BackX, BackY);
  ReleaseWhileWaiting(BackX, BackY);
  Click(20, PlusX, RedY);
  Click(30, DoneX, DoneY);
  // Events are only queued until GridSetupDialog runs, so the colour can still be set after them;
  // one red step turns 80 into 81.
  GridColor = 0xFF808080;
  GridSetupDialog();
  EXPECT_EQ(LayersMode, 3);
  EXPECT_EQ(GridColor, 0xFF818080u);
  // Settings row 8 holds the layers mode.
  EXPECT_EQ(IniValue(8), "3");
}

// A press and its release that arrive together, as a quick tap makes them.
void QuickClick(int frame, int x, int y) {
  headless::mouse(headless::AFTER_FRAMES, frame, x, y, LeftButton);
  headless::mouse(headless::AFTER_FRAMES, frame, x, y, 0);
}

TEST_F(GridSetupTest, QuickClicksReachTheButtonsDrawnAfterTheChoosers) {
  // Two quick clicks on the width arrow give 42, and one on the check box turns the grid off.
  QuickClick(1, WidthUpX, WidthUpY);
  QuickClick(3, WidthUpX, WidthUpY);
  QuickClick(5, ShowGridX, ShowGridY);
  QuickClick(7, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_EQ(IniValue(2), "42");
  EXPECT_EQ(ShowGrid, 0);
}

TEST_F(GridSetupTest, ShrinkIsMeasuredAgainstTheGridsNotTheSettings) {
  // A loaded map wider than the settings say: its last column holds a wall.
  MapWidth = 200;
  ModelInit();
  MapWidth = 100;
  WallGrid(200, 5) = -3;
  Click(1, WidthDownX, WidthDownY, 1);
  Click(4, DoneX, DoneY);
  // Esc answers the warning and keeps the 200-column grids whole, so the tone shows the cell at
  // column 200 was found.
  KeyAt(7, 27);
  GridSetupDialog();
  EXPECT_EQ(headless::tones().size(), 1u);
  EXPECT_EQ(array_ubound(WallGrid, 1), 200);
  EXPECT_EQ(WallGrid(200, 5), -3);
}

TEST_F(GridSetupTest, MapWiderThan999IsNotCutByAnUntouchedDone) {
  MapWidth = 1200;
  ModelInit();
  WallGrid(1100, 3) = -3;
  // The up arrow cannot raise a width already past 999, and Done must not clip the grids down to
  // it.
  Click(1, WidthUpX, WidthUpY, 2);  // cannot grow it further
  Click(5, DoneX, DoneY);
  GridSetupDialog();
  EXPECT_TRUE(headless::tones().empty());
  EXPECT_EQ(array_ubound(WallGrid, 1), 1200);
  EXPECT_EQ(array_ubound(WallHeightGrid, 1), 1200);
  EXPECT_EQ(WallGrid(1100, 3), -3);
  EXPECT_EQ(MapWidth, 1200);
}

TEST_F(GridSetupTest, MissingSpinnerPictureIsReportedOnceAndTheDialogWorks) {
  std::filesystem::remove("ico/dvojsipka.bmp");
  Click(1, WidthDownX, WidthDownY, 2);
  Click(5, DoneX, DoneY);
  GridSetupDialog();
  // Two steps down from 40 still give 38 without the spinner picture.
  EXPECT_EQ(array_ubound(WallGrid, 1), 38);
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_last(), ERR_FILE_NOT_FOUND);
}

TEST_F(GridSetupTest, OpeningManyTimesLeavesNoImagesBehind) {
  // Keeping only two frames stops a hundred openings from storing every frame.
  headless::frames_kept(2);
  std::filesystem::remove("ico/dvojsipka.bmp");  // the failed load must not leak either
  const int before = AllValidImages();
  for (int i = 0; i < 100; ++i) {
    // The openings cycle through Esc, Back and a shrink whose warning box is answered No.
    switch (i % 3) {
      case 0: KeyAt(1, 27); break;
      case 1: Press(1, BackX, BackY); break;
      default:
        Click(1, HeightDownX, HeightDownY, 1);
        Press(3, DoneX, DoneY);
        KeyAt(5, 27);  // the warning box answered No
        break;
    }
    // A cell in row 30, beyond the height of 29 left by the step down, makes the warning box open.
    if (i % 3 == 2) WallGrid(1, 30) = -1;
    GridSetupDialog();
    // A zeroed mouse event is queued, then mouse_poll is drained until it returns 0, so no press
    // carries into the next opening.
    headless::mouse(headless::NOW, 0, 0, 0, 0);
    while (mouse_poll() != 0) {
    }
  }
  EXPECT_EQ(AllValidImages(), before);
}

// Width counts characters: 12 gives "12.", 1234 is cut to "123", 1.25 gives "1.2", and -0.5 drops
// its leading zero to fit as "-.5".
TEST(FormatNumberTest, FixedWidthTexts) {
  struct Case {
    float v;
    int16_t width;
    const char* text;
  };
  const Case cases[] = {
      {0, 3, "0.0"},   {2, 3, "2.0"},    {0.5f, 3, "0.5"}, {5, 3, "5.0"},    {4.9f, 3, "4.9"},
      {12, 3, "12."},  {123, 3, "123"},  {1234, 3, "123"}, {1.25f, 3, "1.2"}, {-0.5f, 3, "-.5"},
      {2, 5, "2.000"}, {0.25f, 5, "0.250"}, {-3, 3, "-3."}, {7, 1, "7"},      {0.1f, 3, "0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.v, c.width), c.text) << c.v << " " << c.width;
  // Every tenth from 0 to 5, the delay's whole range, must show as one digit, a point and one
  // digit.
  for (int tenths = 0; tenths <= 50; ++tenths) {
    const std::string t = FormatNumber(tenths / 10.0f, 3);
    EXPECT_EQ(t, std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
  }
}

// A cell counts only when it is nonzero and its x exceeds mx or its y exceeds my: (10, 8) against
// 9.5 counts but against 10.5 does not, and (0, 0) counts when mx is -1.
TEST(HasCellsBeyondTest, FindsExactlyTheCellsAResizeCuts) {
  struct Case {
    int x, y;
    float mx, my;
    float beyond;
  };
  const Case cases[] = {
      {10, 8, 10, 8, 0},  {10, 8, 9, 8, 1},    {5, 8, 10, 7, 1},  {5, 7, 10, 7, 0},
      {10, 0, 9.5f, 8, 1}, {10, 0, 10.5f, 8, 0}, {0, 0, 50, 50, 0}, {0, 0, -1, 8, 1},
      {3, 3, 2, 2, 1},    {2, 2, 2, 2, 0},
  };
  for (const Case& c : cases) {
    // A fresh 0..10 by 0..8 grid per case holds just the one painted cell.
    Grid2<int32_t> g;
    grid_redim(g, 0, 10, 0, 8);
    g(c.x, c.y) = -2;
    EXPECT_EQ(HasCellsBeyond(g, c.mx, c.my), c.beyond) << c.x << "," << c.y << " " << c.mx << "," << c.my;
  }
  Grid2<int32_t> empty;
  grid_redim(empty, 0, 10, 0, 8);
  // Zero cells never count, even against limits of 0 and 0.
  EXPECT_EQ(HasCellsBeyond(empty, 0, 0), 0);
}

}  // namespace
