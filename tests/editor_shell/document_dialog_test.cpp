// The document dialog's modes: the quit question, "Save MAP as:", "New Map" and
// "Save this MAP?", driven by scripted clicks and keys.
#include <gtest/gtest.h>

#include <set>

#include "platform/backend.h"
#include "support/other_user.h"
#include "support/pipes_and_sockets.h"
#include "tests/editor_shell/dialog_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kQuitFill = 0xFF9B7F7F;

// Places of the buttons, inside their hit rectangles.
constexpr int kStripX = 500, kStripY = 380;         // the name entry's input strip
constexpr int kEntryYesX = 440, kEntryYesY = 400;   // the name entry's Yes
constexpr int kEntryNoX = 570, kEntryNoY = 400;     // the name entry's No
constexpr int kQuitYesX = 438, kQuitYesY = 396;     // ToolButtons entry 15 at (412, 380)
constexpr int kQuitNoX = 506, kQuitNoY = 396;       // ToolButtons entry 16 at (480, 380)
constexpr int kRedYesX = 480, kRedNoX = 570, kRedY = 400;

class DocumentDialogTest : public DialogTest {
 protected:
  void TearDown() override {
    held_write_step_set(nullptr);
    DialogTest::TearDown();
  }
  // Clicks into the strip after `frame` frames and types `keys` from the frame after.
  static void TypeName(int frame, const std::string& keys) {
    Click(frame, kStripX, kStripY);
    headless::type(headless::AFTER_FRAMES, frame + 1, keys);
  }
  void Run(float mode, const std::string& question = "") {
    std::string text = question;
    DocumentDialog(text, mode);
  }
  void ExpectClosed() {
    EXPECT_EQ(DialogMode, 0);
    EXPECT_EQ(ModalLoopsOpen, 0);
    EXPECT_EQ(mouse_button(1), 0) << "the closing click must not reach the caller";
  }
  // Every face and icon that quitting frees.
  bool QuitImagesFreed() {
    for (int i = 1; i <= 16; ++i)
      if (image_valid(ToolButtons(i).ImageHover) || image_valid(ToolButtons(i).ImageNormal))
        return false;
    for (int i : {5, 7, 8, 9, 10, 11})
      if (image_valid(Icons(i))) return false;
    return true;
  }
};

// ---------------------------------------------------------------- "Save MAP as:"

TEST_F(DocumentDialogTest, TypedNamesBecomeMapFiles) {
  AddTexture("a.bmp", 1);
  struct Case {
    const char* why;
    std::string keys;
    std::string file;
  };
  const Case cases[] = {
      {"plain name", "house\r", "house.MAP"},
      {"characters that would leave the map folder are refused", "h/o\\u:s*e?\"<>|\r",
       "house.MAP"},
      {"Enter and Backspace on an empty name do nothing", "\r\b\bab\bc\r", "ac.MAP"},
      {"a name of dots alone is not taken", "..\r.x\r", "...x.MAP"},
      {"the 26th character is cut", "abcdefghijklmnopqrstuvwxyz0123\r",
       "abcdefghijklmnopqrstuvwxy.MAP"},
      {"Tab, Esc and codes above 126 never reach the name", "a\t\x1b\xE9" "b\r", "ab.MAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all("MAP");
    TypeName(1, c.keys);
    Run(DocSaveAs, "Save MAP as:");
    ExpectClosed();
    EXPECT_EQ(MapFiles(), std::vector<std::string>{c.file});
    EXPECT_EQ(IsMapFile("MAP/" + c.file), 1);
  }
}

TEST_F(DocumentDialogTest, ArrowsAndOtherExtendedKeysNeverReachTheName) {
  AddTexture("a.bmp", 1);
  Click(1, kStripX, kStripY);
  headless::type(headless::AFTER_FRAMES, 2, "a");
  headless::key(headless::AFTER_FRAMES, 2, 0, SCAN_LEFT);
  headless::key(headless::AFTER_FRAMES, 2, 0, SCAN_DELETE);
  headless::type(headless::AFTER_FRAMES, 2, "b\r");
  Run(DocSaveAs, "Save MAP as:");
  EXPECT_EQ(MapFiles(), std::vector<std::string>{"ab.MAP"});
}

TEST_F(DocumentDialogTest, ExistingMapsNumberTheNewOne) {
  std::filesystem::create_directory("MAP");
  struct Case {
    std::vector<std::string> present;
    std::string chosen;
  };
  const Case cases[] = {
      {{}, "house.MAP"},
      {{"house.MAP"}, "house 1.MAP"},
      {{"house.MAP", "house 1.MAP"}, "house 2.MAP"},
      {{"HOUSE.map"}, "house 1.MAP"},  // names are matched without regard to case
      {{"house 1.MAP"}, "house.MAP"},
      // Whatever else stands under a name, the save would replace or could not take it.
      {{"house.MAP>"}, "house 1.MAP"},            // a link to nothing
      {{"HOUSE.MAP>", "house 1.MAP/"}, "house 2.MAP"},  // a folder
      {{"house.MAP|"}, "house 1.MAP"},            // a pipe
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("MAP");
    std::filesystem::create_directory("MAP");
    for (const std::string& f : c.present) {
      const std::string path = "MAP/" + f.substr(0, f.find_first_of(">/|"));
      if (f.back() == '>') std::filesystem::create_symlink("../nowhere", path);
      else if (f.back() == '/') std::filesystem::create_directory(path);
      else if (f.back() == '|') ASSERT_TRUE(MakePipe(path));
      else WriteFile(path, "x");
    }
    EXPECT_EQ(MapFileNameFor("house"), c.chosen);
  }
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  // And through the dialog: the earlier maps are left as they were.
  AddTexture("a.bmp", 1);
  std::filesystem::remove_all("MAP");
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/house.MAP", "old");
  WriteFile("MAP/house 1.MAP", "old");
  TypeName(1, "house\r");
  Run(DocSaveAs, "Save MAP as:");
  EXPECT_EQ(IsMapFile("MAP/house 2.MAP"), 1);
  EXPECT_EQ(ReadFile("MAP/house.MAP"), "old");
}

// A map folder the user may write and pass through but not list (a drop box of the user's
// own): each name is asked for by itself, so "old" is saved as "old 1.MAP" and the map named
// "old.MAP" is kept byte for byte.
TEST_F(DocumentDialogTest, AMapFolderThatCannotBeListedNumbersPastItsMaps) {
  AddTexture("a.bmp", 1);
  std::filesystem::create_directory("MAP");
  WriteFile("MAP/old.MAP", "the user's old map");
  if (!GiveToOtherUser("MAP")) GTEST_SKIP() << "the folder cannot be given to another user";
  std::filesystem::permissions("MAP", std::filesystem::perms(0300));
  TypeName(1, "old\r");
  const OtherUserRun run = RunAsOtherUser([&] {
    if (access("MAP", R_OK) == 0) return std::string("skip");
    std::string why;
    if (MapFileNameFor("old") != "old 1.MAP") why += "named " + MapFileNameFor("old") + "; ";
    Run(DocSaveAs, "Save MAP as:");
    if (IsMapFile("MAP/old 1.MAP") != 1) why += "old 1.MAP not saved; ";
    if (!error_log().empty()) why += "a box was raised; ";
    return why;
  });
  std::filesystem::permissions("MAP", std::filesystem::perms::owner_all);
  if (run.outcome == OtherUserRun::NO_OTHER_USER || run.said == "skip")
    GTEST_SKIP() << "no user whom permissions stop can be had here";
  EXPECT_EQ(run.outcome, OtherUserRun::RAN);
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(ReadFile("MAP/old.MAP"), "the user's old map");
}

TEST_F(DocumentDialogTest, YesSavesOnlyAnAcceptableNameAndButtonsWaitForTheStrip) {
  AddTexture("a.bmp", 1);
  Click(1, kEntryYesX, kEntryYesY);  // before the strip was clicked: nothing
  Click(2, kEntryNoX, kEntryNoY);    // nothing either
  Click(3, kStripX, kStripY);
  Click(4, kEntryYesX, kEntryYesY);  // an empty name: nothing
  headless::type(headless::AFTER_FRAMES, 5, "..");
  Click(8, kEntryYesX, kEntryYesY);  // dots only: nothing
  headless::type(headless::AFTER_FRAMES, 9, "b");
  Click(11, kEntryYesX, kEntryYesY);
  Run(DocSaveAs, "Save MAP as:");
  ExpectClosed();
  EXPECT_EQ(MapFiles(), std::vector<std::string>{"..b.MAP"});
}

TEST_F(DocumentDialogTest, NoLeavesTheNameEntryWithoutSaving) {
  AddTexture("a.bmp", 1);
  TypeName(1, "house");
  Click(8, kEntryNoX, kEntryNoY);
  Run(DocSaveAs, "Save MAP as:");
  ExpectClosed();
  EXPECT_TRUE(MapFiles().empty());
  EXPECT_EQ(headless::pointer().shape, "default");
}

TEST_F(DocumentDialogTest, NameEntryBoxShowsTitleNameAndHoverFaces) {
  AddTexture("a.bmp", 1);
  TypeName(1, "ab");
  Point(5, kEntryYesX, kEntryYesY);
  Point(6, kEntryNoX, kEntryNoY);
  headless::key(headless::AFTER_FRAMES, 7, '\r');
  Run(DocSaveAs, "Save MAP as:");
  const uint32_t fill = 0xFF9B7F7F, strip = 0xFF7D7F7F, white = 0xFFFFFFFF;
  EXPECT_EQ(Pixel(0, 401, 420), fill);
  EXPECT_EQ(Pixel(0, 398, 343), white);
  EXPECT_EQ(Pixel(0, 500, 370), white);  // the strip's lines
  EXPECT_EQ(Pixel(0, 500, 390), white);
  EXPECT_EQ(Pixel(0, 440, 410), Normal(BtnYes));
  EXPECT_EQ(Pixel(0, 570, 410), Normal(BtnNo));
  EXPECT_GT(Count(0, 465, 355, 560, 368, white), 10);  // the title
  // Once typing: the name and cursor white on the strip's grey, hover faces under the pointer.
  EXPECT_GT(Count(4, 410, 378, 440, 386, white), 10);
  EXPECT_GT(Count(4, 410, 378, 440, 386, strip), 10);
  EXPECT_EQ(Pixel(5, 440, 410), Hover(BtnYes));
  EXPECT_EQ(Pixel(6, 570, 410), Hover(BtnNo));
}

// Another program puts a map under the name while the save writes its temporary file: the
// save fails with its one box, the other map stays as it is, and the entry stays open until a
// name saves.
TEST_F(DocumentDialogTest, AFailedSaveKeepsTheEntryOpenUntilANameSaves) {
  const std::string longest(25, 'h');
  AddTexture("a.bmp", 1);
  held_write_step_set([&longest](const std::string& entry) {
    if (entry == longest + ".MAP.part") WriteFile("MAP/" + longest + ".MAP", "another map");
  });
  TypeName(1, longest + "\r");
  headless::type(headless::AFTER_FRAMES, 40, std::string(25, '\b') + "barn\r");
  Run(DocSaveAs, "Save MAP as:");
  held_write_step_set(nullptr);
  ExpectClosed();
  EXPECT_EQ(headless::boxes().size(), 1u);
  EXPECT_EQ(MapFiles(), (std::vector<std::string>{"barn.MAP", longest + ".MAP"}));
  EXPECT_EQ(IsMapFile("MAP/barn.MAP"), 1);
  EXPECT_EQ(ReadFile("MAP/" + longest + ".MAP"), "another map");
}

TEST_F(DocumentDialogTest, WithNoTextureTheNoticeEndsTheEntry) {
  TypeName(1, "house\r");
  Click(10, 520, 400);  // Ok of "Map is empty!"
  Run(DocSaveAs, "Save MAP as:");
  ExpectClosed();
  EXPECT_TRUE(MapFiles().empty());
}

// Each pass puts the box back under the strip and draws the name and the turning cursor: a
// frame draws on the strip alone (with the buttons beside it), and the rest of the screen stays
// the box as it stood, as if the whole backdrop had been copied back.
TEST_F(DocumentDialogTest, WhileTheCursorTurnsAFrameDrawsOnTheStripAlone) {
  TypeName(1, "ab");
  Click(14, kEntryNoX, kEntryNoY);
  Run(DocSaveAs, "Save MAP as:");
  const auto& frames = headless::frames();
  ASSERT_GE(frames.size(), 14u);
  const headless::Frame& backdrop = frames[1];
  std::set<uint64_t> strips;
  for (size_t i = 3; i < 13; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const headless::Frame& f = frames[i];
    const PageRect d = f.drawn;
    EXPECT_TRUE(page_rect_empty(d) || (d.x0 >= 398 && d.x1 <= 624 && d.y0 >= 370 && d.y1 <= 418))
        << d.x0 << "," << d.y0 << "-" << d.x1 << "," << d.y1;
    long outside = 0;
    uint64_t strip = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const uint32_t p = headless::frame_pixel(f, x, y);
        if (x >= 398 && x <= 624 && y >= 370 && y <= 418)
          strip = strip * 1099511628211ull + p;
        else
          outside += p != headless::frame_pixel(backdrop, x, y);
      }
    EXPECT_EQ(outside, 0);
    strips.insert(strip);
  }
  EXPECT_GE(strips.size(), 4u) << "the cursor turns";
}

TEST_F(DocumentDialogTest, CursorTurnsEveryFifthOfASecondAndAcrossMidnight) {
  struct Step {
    float now;
    const char* cursor;
    float start;
  };
  // Started 0.1 s before midnight: the timer falls back to 0 and the cursor goes on turning.
  const float start = 86399.9f;
  const Step steps[] = {
      {86399.95f, "-", start}, {0.15f, "/", start},  {0.35f, "|", start},
      {0.55f, "\\", start},    {0.72f, "\\", start}, {0.8f, "\\", 0.8f},  // a turn is over
      {0.9f, "-", 0.8f},
  };
  std::string cursor;
  float s = start;
  for (const Step& step : steps) {
    CursorTurn(cursor, s, step.now);
    EXPECT_EQ(cursor, step.cursor) << step.now;
    EXPECT_FLOAT_EQ(s, step.start) << step.now;
  }
  // Within one day: the ranges and the gaps between them.
  struct Gap {
    float elapsed;
    const char* cursor;
  };
  for (const Gap& g : {Gap{0.0f, "-"}, Gap{0.2f, "-"}, Gap{0.205f, "x"}, Gap{0.21f, "/"},
                       Gap{0.62f, "|"}, Gap{0.83f, "\\"}, Gap{0.835f, "x"}}) {
    std::string c = "x";
    float t = 0;
    CursorTurn(c, t, g.elapsed);
    EXPECT_EQ(c, g.cursor) << g.elapsed;
  }
}

// ---------------------------------------------------------------- "Save work and exit?"

TEST_F(DocumentDialogTest, QuitNoEndsTheProgramAfterFreeingFacesAndIcons) {
  Click(1, kQuitNoX, kQuitNoY);
  EXPECT_THROW(Run(DocQuit, "Save work and exit?"), ProgramEnded);
  EXPECT_EQ(DialogMode, 1);  // the toolbar offered only Yes and No until the end
  EXPECT_TRUE(QuitImagesFreed());
  EXPECT_TRUE(image_valid(ToolButtons(BtnOk).ImageNormal));  // entry 0 is not freed
  EXPECT_TRUE(MapFiles().empty());
  // The question box with the toolbar's Yes and No.
  EXPECT_EQ(Pixel(0, 600, 420), kQuitFill);
  EXPECT_EQ(Pixel(0, kQuitYesX, kQuitYesY), Normal(BtnYes));
  EXPECT_EQ(Pixel(0, kQuitNoX, kQuitNoY), Normal(BtnNo));
}

TEST_F(DocumentDialogTest, QuitYesSavesUnderTheTypedNameAndThenEnds) {
  AddTexture("a.bmp", 1);
  Click(1, kQuitYesX, kQuitYesY);
  TypeName(2, "house\r");
  EXPECT_THROW(Run(DocQuit, "Save work and exit?"), ProgramEnded);
  EXPECT_EQ(IsMapFile("MAP/house.MAP"), 1);
  EXPECT_TRUE(QuitImagesFreed());
}

TEST_F(DocumentDialogTest, QuitYesThenNoReturnsToTheEditor) {
  AddTexture("a.bmp", 1);
  Click(1, kQuitYesX, kQuitYesY);
  TypeName(2, "house");
  Click(9, kEntryNoX, kEntryNoY);
  Run(DocQuit, "Save work and exit?");
  ExpectClosed();
  EXPECT_TRUE(MapFiles().empty());
  EXPECT_TRUE(image_valid(ToolButtons(1).ImageNormal));
}

TEST_F(DocumentDialogTest, QuitDoesNotEndWhileTheSaveFails) {
  AddTexture("a.bmp", 1);
  WriteFile("MAP", "a file where the map folder should be");
  Click(1, kQuitYesX, kQuitYesY);
  TypeName(2, "house\r");
  Click(12, kEntryNoX, kEntryNoY);
  Run(DocQuit, "Save work and exit?");  // no ProgramEnded: the work is still only in memory
  ExpectClosed();
  EXPECT_FALSE(error_log().empty());
  EXPECT_TRUE(image_valid(ToolButtons(1).ImageNormal));
}

TEST_F(DocumentDialogTest, QuitQuestionWaitsWithoutAClickAndTheCanvasUnderItTakesNone) {
  const int32_t texture = AddTexture("a.bmp", 1);
  PaletteSelected = 1;  // the map screen keeps this texture current: a click would paint
  Point(1, 100, 100);
  Click(3, 100, 100);  // on the canvas, beside the box
  Click(5, kQuitYesX, kQuitYesY);
  Click(7, kStripX, kStripY);
  Click(9, kEntryNoX, kEntryNoY);
  Run(DocQuit, "Save work and exit?");
  ExpectClosed();
  EXPECT_EQ(CurrentTexture, texture);
  for (int x = 0; x <= 10; ++x)
    for (int y = 0; y <= 8; ++y) EXPECT_EQ(WallGrid(x, y), 0) << x << "," << y;
  EXPECT_GE(headless::frames().size(), 5u);
}

// ---------------------------------------------------------------- "New Map"

TEST_F(DocumentDialogTest, NewMapWithNothingLoadedOnlyPauses) {
  const double before = headless::clock();
  Run(DocNewMap);
  ExpectClosed();
  EXPECT_DOUBLE_EQ(headless::clock() - before, 0.5);
  EXPECT_TRUE(headless::frames().empty());
}

TEST_F(DocumentDialogTest, NewMapYesToClearTexturesClearsAllAndAsksNoMore) {
  const int32_t texture = AddTexture("a.bmp", 1);
  Paint(WallGrid, 2, 3, texture);
  const int images = ValidImages();
  Click(1, kRedYesX, kRedY);
  const double before = headless::clock();
  Run(DocNewMap);
  ExpectClosed();
  EXPECT_EQ(TextureList.count(), 1);
  EXPECT_EQ(TextureList(0).Handle, 0);
  EXPECT_EQ(MapIsEmpty(), 1);
  EXPECT_EQ(CellKindGrid(2, 3), 0);
  EXPECT_LT(headless::clock() - before, 0.5);
  EXPECT_EQ(ValidImages(), images - 1);  // the texture, and no icon left behind
  // The red question with its resting buttons.
  EXPECT_EQ(Pixel(0, 401, 420), kRed);
  EXPECT_EQ(Pixel(0, kRedYesX, kRedY), Normal(BtnYes));
  EXPECT_EQ(Pixel(0, kRedNoX, kRedY), Normal(BtnNo));
}

TEST_F(DocumentDialogTest, NewMapSecondQuestionClearsOnlyTheGrids) {
  struct Case {
    const char* why;
    int second_x;
    bool cleared;
  };
  const int32_t texture = AddTexture("a.bmp", 1);
  for (const Case& c : {Case{"Yes", kRedYesX, true}, Case{"No", kRedNoX, false},
                        Case{"the overlap counts as Yes", 547, true}}) {
    SCOPED_TRACE(c.why);
    Paint(FloorGrid, 4, 4, texture);
    const int images = ValidImages();
    Click(1, kRedNoX, kRedY);
    Click(2, c.second_x, kRedY);
    const size_t frames_before = headless::frames().size();
    Run(DocNewMap);
    ExpectClosed();
    EXPECT_EQ(MapIsEmpty(), c.cleared ? 1 : 0);
    EXPECT_EQ(CellKindGrid(4, 4), c.cleared ? 0 : 2);
    EXPECT_EQ(TextureList(1).Handle, texture);
    EXPECT_EQ(ValidImages(), images);
    EXPECT_EQ(headless::frames().size() - frames_before, 3u);
  }
}

TEST_F(DocumentDialogTest, NewMapTexturesKeptAndNothingPaintedAsksOnce) {
  AddTexture("a.bmp", 1);
  Click(1, kRedNoX, kRedY);
  Run(DocNewMap);
  ExpectClosed();
  EXPECT_EQ(TextureListIsEmpty(), 0);
  EXPECT_EQ(headless::frames().size(), 1u);
}

// ---------------------------------------------------------------- "Save this MAP?"

TEST_F(DocumentDialogTest, SaveFirstNoReturnsAndYesSaves) {
  const int32_t texture = AddTexture("a.bmp", 1);
  Paint(WallGrid, 1, 1, texture);
  const int images = ValidImages();
  Click(1, kRedNoX, kRedY);
  Run(DocSaveFirst, "Save this MAP?");
  ExpectClosed();
  EXPECT_TRUE(MapFiles().empty());
  EXPECT_EQ(ValidImages(), images);
  EXPECT_GT(Count(0, 430, 360, 540, 368, 0xFFFFFFFF), 10);  // the question

  Click(1, kRedYesX, kRedY);
  TypeName(2, "first\r");
  Run(DocSaveFirst, "Save this MAP?");
  ExpectClosed();
  EXPECT_EQ(MapFiles(), std::vector<std::string>{"first.MAP"});
  EXPECT_EQ(ValidImages(), images);
}

}  // namespace
