// "Height Setup" driven by scripted mouse and keys: what Done, Esc and Back keep, the turned
// copy of the current texture, the paste mode list, and the images it gives back.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "editor/canvas/texture_tools.h"
#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "settings_dialog_fixture.h"

namespace {

constexpr int DoneX = 340, DoneY = 515, BackX = 680, BackY = 515;
constexpr int InsertX = 620, InsertY = 228, ViewX = 300, ViewY = 472, ResetX = 500, ResetY = 472;
constexpr int SpinnerX = 455;
// The upper and lower arrow of the spinner of row 0 (span) to 7 (angle).
int Up(int row) { return 228 + 30 * row; }
int Down(int row) { return 243 + 30 * row; }
constexpr int SpanRow = 0, WallToRow = 2, FloorFromRow = 3, AngleRow = 7;
// "editor.ini" rows of the values the dialog edits.
constexpr int IniWallFrom = 10, IniWallTo = 11, IniSpan = 12, IniCopyMode = 22;

class HeightSetupTest : public SettingsDialogTest {
 protected:
  // An 8 by 8 texture in the program folder, made the current texture.
  Handle ChooseTexture(uint32_t colour = 0) {
    const Handle t = image_new(8, 8);
    const Handle was = dest_get();
    dest_set(t);
    dest_clear(0xFF203040);
    for (int i = 0; i < 8; ++i) pixel_set(i, i / 2, colour ? colour : 0xFF000000u + 0x1F0000u * i);
    dest_set(was);
    CurrentTexture = static_cast<float>(t);
    return t;
  }
  static bool SamePixels(Handle a, Handle b) {
    if (image_width(a) != image_width(b) || image_height(a) != image_height(b)) return false;
    for (int y = 0; y < image_height(a); ++y)
      for (int x = 0; x < image_width(a); ++x)
        if (pixel_get(a, x, y) != pixel_get(b, x, y)) return false;
    return true;
  }
  static std::string RotatedFile(int n) {
    return "TEXTURES/Rotated_texture " + std::to_string(n) + ".PNG";
  }
};

TEST_F(HeightSetupTest, DoneAtOnceWritesTheSettingsAndAddsNoTexture) {
  ChooseTexture();
  WallHeightFrom = -5;  // changed in memory only, so far
  std::filesystem::remove("editor.ini");
  const int images = AllValidImages();
  Click(1, DoneX, DoneY);
  HeightSetupDialog();
  EXPECT_EQ(IniValue(IniWallFrom), "-5");
  EXPECT_EQ(IniValue(IniSpan), "1");
  EXPECT_EQ(array_ubound(TextureList), 0);
  EXPECT_FALSE(std::filesystem::exists("TEXTURES"));
  EXPECT_EQ(AllValidImages(), images);
  EXPECT_TRUE(error_log().empty());
}

TEST_F(HeightSetupTest, RowsShowTheirValuesWithAndWithoutTheBlank) {
  WallTextureSpan = 1;
  FloorHeightFrom = -10;
  KeyAt(1, 27);
  HeightSetupDialog();
  const headless::Frame& f = LastFrame();
  EXPECT_TRUE(ShowsText(f, 230, 233, "Textures per 1 Object:  1"));
  EXPECT_TRUE(ShowsText(f, 230, 293, "Set WALL height to: 2"));
  EXPECT_TRUE(ShowsText(f, 230, 323, "Set FLOOR height from: -10"));
  EXPECT_TRUE(ShowsText(f, 230, 443, "Rotate texture angle:  0"));
}

TEST_F(HeightSetupTest, AngleHeldPast360StartsAgainFromOne) {
  const Handle texture = ChooseTexture();
  const int images = AllValidImages();
  Click(1, SpinnerX, Up(AngleRow), 362);
  Click(365, DoneX, DoneY);
  HeightSetupDialog();
  const auto& frames = headless::frames();
  ASSERT_GE(frames.size(), 364u);
  EXPECT_TRUE(ShowsText(frames[361], 230, 443, "Rotate texture angle:  360"));
  EXPECT_TRUE(ShowsText(frames[362], 230, 443, "Rotate texture angle:  361"));
  EXPECT_TRUE(ShowsText(frames[363], 230, 443, "Rotate texture angle:  1"));
  // One copy, turned by 1 degree, joined the list; every copy before it was freed.
  ASSERT_EQ(array_ubound(TextureList), 1);
  const TextureEntry added = TextureList(1);
  EXPECT_TRUE(std::filesystem::exists(RotatedFile(0)));
  EXPECT_EQ(added.FilePath.substr(added.FilePath.size() - 21), "Rotated_texture 0.PNG");
  CurrentTexture = static_cast<float>(texture);
  const Handle one = RotateCurrentTexture(1);
  EXPECT_TRUE(SamePixels(added.Handle, one));
  image_free(one);
  EXPECT_EQ(AllValidImages(), images + 1);
}

enum Exit { DONE, ESC, BACK };
struct ExitCase {
  const char* name;
  Exit exit;
};

// Cases are named by their name alone in test listings.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class HeightExitTest : public HeightSetupTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(HeightExitTest, EachWayOutKeepsWhatItShould) {
  const Exit exit = GetParam().exit;
  ChooseTexture();
  WallTextureSpan = 3;
  WallHeightFrom = -7;
  CopyInsertMode = 1;
  SaveSettings();
  const std::string iniBefore = Ini();
  const int images = AllValidImages();
  Click(1, SpinnerX, Up(WallToRow), 2);  // wall height to: 2 -> 4
  Press(6, InsertX, InsertY);           // the paste mode list ...
  ReleaseWhileWaiting(InsertX, InsertY);
  KeyAt(12, 13);                        // ... takes item 1: mode 0
  Click(20, SpinnerX, Up(AngleRow));    // a copy turned by 1 degree
  switch (exit) {
    case DONE: Press(30, DoneX, DoneY); break;
    case ESC: KeyAt(30, 27); break;
    case BACK: Press(30, BackX, BackY); break;
  }
  HeightSetupDialog();
  const bool kept = exit != BACK;
  EXPECT_EQ(WallHeightTo, kept ? 4 : 2);
  EXPECT_EQ(CopyInsertMode, kept ? 0 : 1);
  EXPECT_EQ(WallTextureSpan, 3);
  EXPECT_EQ(WallHeightFrom, -7);
  if (exit == DONE) {
    EXPECT_EQ(IniValue(IniWallTo), "4");
    EXPECT_EQ(IniValue(IniCopyMode), "0");
    EXPECT_EQ(IniValue(IniSpan), "3");
  } else {
    EXPECT_EQ(Ini(), iniBefore);
  }
  EXPECT_EQ(array_ubound(TextureList), kept ? 1 : 0);
  EXPECT_EQ(std::filesystem::exists(RotatedFile(0)), kept);
  EXPECT_EQ(AllValidImages(), images + (kept ? 1 : 0));
  EXPECT_TRUE(error_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Exits, HeightExitTest,
                         testing::Values(ExitCase{"Done", DONE}, ExitCase{"Esc", ESC},
                                         ExitCase{"Back", BACK}),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(HeightSetupTest, ResetPutsTheDefaultsBackWithoutLeaving) {
  WallTextureSpan = 4;
  WallHeightTo = 9;
  FloorHeightFrom = -8;
  CeilingHeightTo = 6;
  CopyInsertMode = 0;
  Click(1, ResetX, ResetY);
  Click(4, SpinnerX, Down(FloorFromRow), 2);  // still open: -2 -> -4
  KeyAt(8, 27);
  HeightSetupDialog();
  EXPECT_EQ(WallTextureSpan, 1);
  EXPECT_EQ(WallHeightFrom, -2);
  EXPECT_EQ(WallHeightTo, 2);
  EXPECT_EQ(FloorHeightFrom, -4);
  EXPECT_EQ(FloorHeightTo, -2);
  EXPECT_EQ(CeilingHeightFrom, 2);
  EXPECT_EQ(CeilingHeightTo, 2);
  EXPECT_EQ(CopyInsertMode, 0);  // not one of the defaults the reset puts back
}

TEST_F(HeightSetupTest, ValuesHaveNoBounds) {
  Click(1, SpinnerX, Down(FloorFromRow), 8);
  Click(11, SpinnerX, Down(SpanRow), 2);
  Click(15, DoneX, DoneY);
  HeightSetupDialog();
  EXPECT_EQ(FloorHeightFrom, -10);
  EXPECT_EQ(WallTextureSpan, -1);
  EXPECT_EQ(IniValue(18), "-10");
}

struct PasteModeCase {
  const char* name;
  std::vector<std::pair<int, int>> keys;  // ascii, scan: one a list pass apart
  float mode;
};

// Cases are named by their name alone in test listings.
void PrintTo(const PasteModeCase& c, std::ostream* os) { *os << c.name; }

class PasteModeTest : public HeightSetupTest,
                      public testing::WithParamInterface<PasteModeCase> {};

TEST_P(PasteModeTest, TheListIsAskedAgainUntilAnItemIsTaken) {
  const PasteModeCase& c = GetParam();
  CopyInsertMode = 1 - c.mode;
  Press(1, InsertX, InsertY);
  ReleaseWhileWaiting(InsertX, InsertY);
  int frame = 5;
  for (const auto& key : c.keys) {
    KeyAt(frame, key.first, key.second);
    frame += 10;
  }
  KeyAt(frame + 20, 27);  // the dialog's own Esc
  HeightSetupDialog();
  EXPECT_EQ(CopyInsertMode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PasteModeTest,
    testing::Values(PasteModeCase{"EnterTakesRewriteAll", {{13, 0}}, 0},
                    PasteModeCase{"DownEnterTakesActiveOnly", {{0, SCAN_DOWN}, {13, 0}}, 1},
                    PasteModeCase{"EscAsksAgain", {{27, 0}, {13, 0}}, 0},
                    PasteModeCase{"EscThenDown", {{27, 0}, {0, SCAN_DOWN}, {13, 0}}, 1}),
    [](const testing::TestParamInfo<PasteModeCase>& info) { return std::string(info.param.name); });

TEST_F(HeightSetupTest, NoCurrentTextureMakesNoCopyAndShowsNothing) {
  CurrentTexture = 0;
  Click(1, SpinnerX, Up(AngleRow), 2);
  Click(5, ViewX, ViewY);
  Click(8, DoneX, DoneY);
  HeightSetupDialog();
  EXPECT_EQ(array_ubound(TextureList), 0);
  EXPECT_FALSE(std::filesystem::exists(RotatedFile(0)));
  EXPECT_NEAR(headless::clock(), 0.2, 1e-9);  // the two spinner steps, no preview wait
  EXPECT_TRUE(error_log().empty());
}

TEST_F(HeightSetupTest, ViewShowsTheTurnedCopyOverTheWholeScreen) {
  ChooseTexture(0xFF00C000);
  Click(1, SpinnerX, Up(AngleRow));
  Click(4, ViewX, ViewY);
  KeyAt(6, 27);
  HeightSetupDialog();
  bool shown = false;
  for (const headless::Frame& f : headless::frames())
    shown = shown || (headless::frame_pixel(f, 512, 384) == 0xFF203040 &&
                      headless::frame_pixel(f, 256, 600) == 0xFF203040 &&
                      headless::frame_pixel(f, 800, 100) == 0xFF203040);
  EXPECT_TRUE(shown);
  EXPECT_GE(headless::clock(), 2.0);  // the preview's wait
  EXPECT_EQ(array_ubound(TextureList), 1);  // Esc keeps the copy
}

struct SaveFailureCase {
  const char* name;
  bool folderIsAFile;  // else the free name is taken by a folder
};

// Cases are named by their name alone in test listings.
void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class RotatedSaveFailureTest : public HeightSetupTest,
                               public testing::WithParamInterface<SaveFailureCase> {};

TEST_P(RotatedSaveFailureTest, AnUnwrittenCopyIsReportedOnceAndNotAdded) {
  if (GetParam().folderIsAFile)
    WriteFile("TEXTURES", "not a folder");
  else
    std::filesystem::create_directories("TEXTURES/Rotated_texture 0.PNG");
  ChooseTexture();
  const int images = AllValidImages();
  Click(1, SpinnerX, Up(AngleRow));
  Click(4, DoneX, DoneY);
  HeightSetupDialog();
  EXPECT_EQ(array_ubound(TextureList), 0);
  EXPECT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(AllValidImages(), images);
  EXPECT_EQ(IniValue(IniWallTo), "2");  // the settings were still written
}

INSTANTIATE_TEST_SUITE_P(Causes, RotatedSaveFailureTest,
                         testing::Values(SaveFailureCase{"FolderIsAFile", true},
                                         SaveFailureCase{"NameTakenByAFolder", false}),
                         [](const testing::TestParamInfo<SaveFailureCase>& info) {
                           return std::string(info.param.name);
                         });

// Under a shell's file size limit, with the program's own start-up, neither the turned copy
// (a picture file is longer than the limit) nor the settings can be written whole: one box for
// each, no part of either left, the settings file as it was, and the editor goes on.
TEST_F(HeightSetupTest, UnderAShellsFileSizeLimitNothingIsCutAndTheEditorGoesOn) {
  const std::string settings = ReadFile("editor.ini");
  const DeadlineRun run = RunWithDeadline([this] {
    StartUnderFileSizeLimit(64);
    ChooseTexture();
    WallHeightFrom = -5;
    const size_t before = headless::boxes().size();
    Click(1, SpinnerX, Up(AngleRow));
    Click(4, DoneX, DoneY);
    HeightSetupDialog();
    std::string said;
    const size_t boxes = headless::boxes().size() - before;
    if (boxes != 2) said += std::to_string(boxes) + " boxes; ";
    if (array_ubound(TextureList) != 0) said += "the copy was added; ";
    return said;
  });
  EXPECT_TRUE(run.ended) << "ended by the host part way through a write";
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(ReadFile("editor.ini"), settings);
  EXPECT_FALSE(std::filesystem::exists("editor.ini.part"));
  EXPECT_TRUE(!std::filesystem::exists("TEXTURES") || std::filesystem::is_empty("TEXTURES"));
}

TEST_F(HeightSetupTest, MissingSpinnerPictureIsReportedOnceAndTheSpinnersWork) {
  std::filesystem::remove("ico/dvojsipka.bmp");
  Click(1, SpinnerX, Up(WallToRow), 3);
  Click(6, DoneX, DoneY);
  HeightSetupDialog();
  EXPECT_EQ(WallHeightTo, 5);
  ASSERT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(error_last(), ERR_FILE_NOT_FOUND);
}

TEST_F(HeightSetupTest, OpeningManyTimesLeavesNoImagesBehind) {
  headless::frames_kept(2);
  ChooseTexture();
  const int before = AllValidImages();
  for (int i = 0; i < 100; ++i) {
    Click(1, SpinnerX, Up(AngleRow));  // a turned copy each time ...
    Click(4, SpinnerX, Up(AngleRow));  // ... replaced by another ...
    if (i % 2 == 0)
      Press(7, BackX, BackY);  // ... and dropped
    else
      KeyAt(7, 27);  // ... or kept in the list
    HeightSetupDialog();
    headless::mouse(headless::NOW, 0, 0, 0, 0);
    while (mouse_poll() != 0) {
    }
  }
  EXPECT_EQ(array_ubound(TextureList), 50);
  EXPECT_EQ(AllValidImages(), before + 50);
}

}  // namespace
