// One pass of the main loop at a time: the draw buttons' radio latching, quick clicks,
// the release wait, the space bar, the saved frame, and the "Add Texture" list rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/shell/toolbar_dispatch.h"
#include "editor_model/model_fixture.h"
#include "editor_shell/shell_fixture.h"

namespace {

class MainLoop : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    EditorStartUp();
  }
  static std::vector<int> Latched() {
    std::vector<int> on;
    for (int i = 0; i <= 16; ++i)
      if (ToolButtons(i).Active != 0) on.push_back(i);
    return on;
  }
  // Clicks the quit question's No `after_frames` frames on and runs the pass it ends the
  // program in, with code 0.
  static void PassEndedByNo(int after_frames) {
    headless::mouse(headless::AFTER_FRAMES, after_frames, CentreX(BtnNo), CentreY(BtnNo), 1);
    headless::mouse(headless::AFTER_FRAMES, after_frames, CentreX(BtnNo), CentreY(BtnNo), 0);
    try {
      MainLoopPass();
      ADD_FAILURE() << "No did not end the program";
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.code, 0);
    }
  }
};

}  // namespace

TEST_F(MainLoop, EachDrawButtonLatchesAloneAndSetsTheActiveLayer) {
  struct Case {
    int button, layer;
  };
  for (Case c : {Case{BtnDrawCeiling, 2}, Case{BtnDrawFloor, 3}, Case{BtnDrawWall, 1},
                 Case{BtnDrawFloor, 3}}) {
    headless::mouse(headless::NOW, 0, CentreX(c.button), CentreY(c.button), 1);
    headless::mouse(headless::AFTER_POLLS, 20, CentreX(c.button), CentreY(c.button), 0);
    MainLoopPass();
    EXPECT_EQ(Latched(), std::vector<int>{c.button});
    EXPECT_EQ(ActiveLayer(), c.layer);
  }
}

TEST_F(MainLoop, AClickShorterThanAFrameStillLatches) {
  QuickClick(CentreX(BtnDrawCeiling), CentreY(BtnDrawCeiling));
  MainLoopPass();
  EXPECT_EQ(Latched(), std::vector<int>{BtnDrawCeiling});
  EXPECT_EQ(mouse_button(1), 0);  // the pass ended after the release
  MainLoopPass();
  EXPECT_EQ(Latched(), std::vector<int>{BtnDrawCeiling});
}

TEST_F(MainLoop, AHeldDrawButtonActsOnceAndNoFrameIsShownUntilItsRelease) {
  headless::mouse(headless::NOW, 0, CentreX(BtnDrawCeiling), CentreY(BtnDrawCeiling), 1);
  headless::mouse(headless::AFTER_POLLS, 200, CentreX(BtnDrawCeiling), CentreY(BtnDrawCeiling), 0);
  MainLoopPass();
  EXPECT_EQ(headless::frames().size(), 1u);  // the pass's own frame, after the release
  EXPECT_EQ(mouse_button(1), 0);
  MainLoopPass();
  // The next frame shows "Draw Ceiling" latched and the wall button released.
  const auto& f = headless::frames().back();
  EXPECT_EQ(headless::frame_pixel(f, ToolButtons(BtnDrawCeiling).X + 7, ToolButtons(BtnDrawCeiling).Y + 7),
            0xFFE3E37Fu);
  EXPECT_EQ(headless::frame_pixel(f, ToolButtons(BtnDrawWall).X + 7, ToolButtons(BtnDrawWall).Y + 7),
            0xFF898989u);
}

TEST_F(MainLoop, ButtonsWithoutAnActionDoNotWaitForTheRelease) {
  for (int button : {7, 8}) {  // "Delete Object", "Rotate Object"
    headless::mouse(headless::NOW, 0, CentreX(button), CentreY(button), 1);
    for (int pass = 0; pass < 3; ++pass) MainLoopPass();
    EXPECT_EQ(mouse_button(1), -1) << button;
    EXPECT_EQ(Latched(), std::vector<int>{BtnDrawWall});
    headless::mouse(headless::NOW, 0, CentreX(button), CentreY(button), 0);
    MainLoopPass();
  }
}

TEST_F(MainLoop, NoClosesTheDialogModeWithoutWaiting) {
  DialogMode = 1;
  headless::mouse(headless::NOW, 0, CentreX(BtnNo), CentreY(BtnNo), 1);
  MainLoopPass();
  EXPECT_EQ(DialogMode, 0);
  EXPECT_EQ(mouse_button(1), -1);
}

TEST_F(MainLoop, TheSpaceBarIsReadEveryPass) {
  headless::key_hold(headless::NOW, 0, 32, 0, true);
  MainLoopPass();
  EXPECT_EQ(SpaceKey, -1);
  EXPECT_EQ(SpaceHeld, 1);
  MainLoopPass();
  EXPECT_EQ(SpaceHeld, 1);
  headless::key_hold(headless::NOW, 0, 32, 0, false);
  MainLoopPass();
  EXPECT_EQ(SpaceKey, 0);
  EXPECT_EQ(SpaceHeld, 0);
}

// A held key repeats: each pass the keyboard types another space while it stays down.
static void SpaceRepeat() { headless::key_hold(headless::NOW, 0, 32, 0, true); }

TEST_F(MainLoop, TheSpaceBarIsHeldWhereverThePointerIs) {
  const std::pair<int, int> places[] = {{0, 0}, {500, 300}, {30, 25}, {915, 660}, {960, 300},
                                        {300, 720}};
  for (auto [x, y] : places) {
    headless::mouse(headless::NOW, 0, x, y);
    for (int pass = 0; pass < 3; ++pass) {
      SpaceRepeat();
      MainLoopPass();
      EXPECT_EQ(SpaceHeld, 1) << x << "," << y << " pass " << pass;
    }
    headless::key_hold(headless::NOW, 0, 32, 0, false);
    MainLoopPass();
    EXPECT_EQ(SpaceHeld, 0) << x << "," << y;
  }
}

// The active layer alone until Space is held with the pointer on the canvas; then the
// floor under the wall layer shows, and moving the mouse does not move the view.
TEST_F(MainLoop, SpaceHeldOverTheCanvasShowsAllLayersAndMovingTheMouseLeavesTheView) {
  LayersMode = 2;
  ViewLeft = 10;
  ViewTop = 10;
  const Handle floor = image_new(4, 4);
  const Handle keep = dest_get();
  dest_set(floor);
  dest_clear(0xFF208040);
  dest_set(keep);
  FloorGrid(15, 15) = floor;
  const int cx = 23 + 25 * 4 + 12, cy = 18 + 25 * 4 + 12;  // the centre of cell (15, 15)
  auto shown = [&] { return headless::frame_pixel(headless::frames().back(), cx, cy); };
  headless::mouse(headless::NOW, 0, 500, 300);
  MainLoopPass();
  const uint32_t alone = shown();
  EXPECT_EQ(alone, 0xFF5F5F5Fu);
  for (int pass = 0; pass < 8; ++pass) {
    headless::mouse(headless::NOW, 0, 500 + 25 * pass, 300 - 15 * pass);
    SpaceRepeat();
    MainLoopPass();
    if (pass > 0) {
      EXPECT_NE(shown(), alone) << "pass " << pass;
    }
    EXPECT_EQ(ViewLeft, 10) << "pass " << pass;
    EXPECT_EQ(ViewTop, 10) << "pass " << pass;
  }
  headless::key_hold(headless::NOW, 0, 32, 0, false);
  MainLoopPass();
  MainLoopPass();
  EXPECT_EQ(shown(), alone);
}

TEST_F(MainLoop, EachFrameIsPresentedKeptInTheFramePageAndLimitedToTwentyASecond) {
  const double start = headless::clock();
  for (int i = 0; i < 5; ++i) MainLoopPass();
  ASSERT_EQ(headless::frames().size(), 5u);
  EXPECT_GE(headless::clock() - start, 4 * 0.05 - 1e-9);
  const auto& f = headless::frames().back();
  for (auto [x, y] : {std::pair{0, 0}, {592, 687}, {1023, 767}, {652, 727}})
    EXPECT_EQ(pixel_get(FramePage, x, y), headless::frame_pixel(f, x, y)) << x << "," << y;
  EXPECT_EQ(pixel_get(FramePage, ToolButtons(BtnDrawWall).X + 7, ToolButtons(BtnDrawWall).Y + 7),
            0xFFE3E37Fu);
}

// ---------------------------------------------------------------- resting between passes

// The mouse rests on a walled cell: after the pass that took the move and one more, the loop
// sleeps, and wakes for the comment box when its delay has run, showing it in that pass.
TEST_F(MainLoop, AtRestTheLoopSleepsUntilTheCommentBoxIsDueAndShowsIt) {
  ASSERT_EQ(ShowComments, 1);
  CommentDelay = 1.5f;  // not a whole number of the longest rests
  for (int y = 1; y <= 100; ++y)
    for (int x = 1; x <= 100; ++x) CellKindGrid(x, y) = 1;
  TextureList(0) = {image_new(4, 4), "TEXTURES\\t.png"};  // the box shows with a texture chosen
  auto yellow = [](const headless::Frame& f) {  // the box's background; a few icons have some
    int n = 0;
    for (uint32_t p : f.pixels) n += p == 0xFFFFFF00u;
    return n;
  };
  MainLoopPass();
  const int without_box = yellow(headless::frames().back());
  headless::mouse(headless::NOW, 0, 300, 300);
  MainLoopPass();  // takes the move
  const float moved = LastMouseTime;
  int passes = 1;
  float drawn_at = 0;  // the timer as the pass drew its frame: the wait comes after
  while (yellow(headless::frames().back()) == without_box && passes < 100) {
    drawn_at = timer_seconds();
    MainLoopPass();
    ++passes;
  }
  EXPECT_LE(passes, 5) << "a pass every frame period instead of a rest";
  EXPECT_GT(drawn_at, moved + CommentDelay);
  EXPECT_LT(drawn_at, moved + CommentDelay + 0.05 + 1 / 18.2) << "the box shows within a pass of its delay";
}

// A held palette arrow repeats with no event coming: a step and a tenth of a second each pass.
TEST_F(MainLoop, AHeldPaletteArrowStepsEveryTenthOfASecondWithoutEvents) {
  array_redim(TextureList, 0, 19);
  for (int i = 0; i <= 19; ++i) TextureList(i) = {image_new(4, 4), "TEXTURES\\t.png"};
  PaletteFirst = 3, PaletteLast = 9, PaletteSelected = 9;
  headless::mouse(headless::NOW, 0, 970, 30, 1);  // the up arrow's box
  MainLoopPass();
  const double start = headless::clock();
  for (int pass = 1; pass <= 5; ++pass) {
    MainLoopPass();
    EXPECT_EQ(PaletteSelected, 8 - pass) << pass;
    EXPECT_NEAR(headless::clock() - start, 0.1 * pass, 1e-6) << pass;
  }
  headless::mouse(headless::NOW, 0, 970, 30, 0);
  MainLoopPass();
}

// ---------------------------------------------------------------- "Add Texture"

class AddTexture : public MainLoop {
 protected:
  // A texture file in the texture folder; its path as the picker gives it.
  std::string TextureFile(const std::string& name, int seed = 1) {
    std::filesystem::create_directory("TEXTURES");
    write_file("TEXTURES/" + name, SmallBmp(seed));
    return dir_current() + "\\textures\\" + name;
  }
  struct Palette {
    int first, last, selected;
    bool operator==(const Palette&) const = default;
  };
  static Palette Window() { return {PaletteFirst, PaletteLast, PaletteSelected}; }
};

TEST_F(AddTexture, TheFirstFillsTheEmptyEntryAndEachLaterOneAppendsAndIsSelected) {
  const std::vector<Palette> expected = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4},
                                         {0, 5, 5}, {0, 6, 6}, {1, 7, 7}, {2, 8, 8}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string file = TextureFile("t" + std::to_string(i) + ".bmp", int(i));
    AddTextureFile(file);
    ASSERT_EQ(TextureList.hi, int(i));
    EXPECT_LT(TextureList(int(i)).Handle, -1);
    EXPECT_EQ(TextureList(int(i)).FilePath, file);
    EXPECT_EQ(Window(), expected[i]) << i;
  }
  for (int i = 0; i < TextureList.hi; ++i) EXPECT_NE(TextureList(i).Handle, TextureList(i + 1).Handle);
}

TEST_F(AddTexture, AListWhoseFirstEntryIsEmptyButHoldsMoreIsAppendedTo) {
  // As after loading a map whose first texture did not load: painted cells may name the
  // later entries, so none of them is written over.
  const Handle kept = image_load(TextureFile("kept.bmp", 2));
  array_redim(TextureList, 0, 1);
  TextureList(0) = {0, ""};
  TextureList(1) = {kept, "kept.bmp"};
  AddTextureFile(TextureFile("new.bmp", 3));
  ASSERT_EQ(TextureList.hi, 2);
  EXPECT_EQ(TextureList(1).Handle, kept);
  EXPECT_LT(TextureList(2).Handle, -1);
  EXPECT_EQ(Window(), (Palette{0, 2, 2}));
}

TEST_F(AddTexture, ASingleEntryThatFailedToLoadIsNotWrittenOver) {
  array_redim(TextureList, 0, 0);
  TextureList(0) = {-1, "missing.png"};
  AddTextureFile(TextureFile("new.bmp", 3));
  ASSERT_EQ(TextureList.hi, 1);
  EXPECT_EQ(TextureList(0).Handle, -1);
  EXPECT_LT(TextureList(1).Handle, -1);
}

TEST_F(AddTexture, NoPickOrAFileThatIsNoImageChangesNothing) {
  AddTextureFile(TextureFile("a.bmp", 1));
  PaletteFirst = 0, PaletteLast = 6, PaletteSelected = 0;
  write_file("TEXTURES/broken.png", "not an image");
  for (const std::string& file : {std::string(), dir_current() + "\\textures\\broken.png",
                                  dir_current() + "\\textures\\absent.png"}) {
    AddTextureFile(file);
    EXPECT_EQ(TextureList.hi, 0) << file;
    EXPECT_EQ(Window(), (Palette{0, 6, 0})) << file;
    EXPECT_EQ(NewTextureHandle, -1) << file;
  }
}

// ---------------------------------------------------------------- closing the window

TEST_F(MainLoop, ClosingTheWindowAsksTheQuitQuestionFirst) {
  MainLoopPass();
  headless::close_request(headless::NOW, 0);
  // Nothing answers yet: the question stays on the screen, frame after frame.
  const size_t before = headless::frames().size();
  PassEndedByNo(5);
  ASSERT_GE(headless::frames().size(), before + 5);
  const auto& asking = headless::frames()[before + 2];
  EXPECT_EQ(headless::frame_pixel(asking, 410, 350), 0xFF9B7F7Fu);  // the quit box
  EXPECT_EQ(headless::frame_pixel(asking, ToolButtons(BtnNo).X + 7, ToolButtons(BtnNo).Y + 7),
            0xFF898989u);
}

// A close request while a dialog or the picker is open waits for it to end; the question then
// opens at once, in the same pass, over the map screen drawn anew.
TEST_F(MainLoop, AClosingRequestDuringADialogIsAskedWhenItEndsOverTheMapScreen) {
  struct Case {
    const char* name;
    int button;
    bool esc;  // ended by Esc, else by the name entry's No
  };
  const Case cases[] = {{"Height Setup", 2, true}, {"Grid Setup", 9, true},
                        {"picker", 1, true},       {"Save Map", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::reset();
    EditorStartUp();
    headless::mouse(headless::NOW, 0, CentreX(c.button), CentreY(c.button));
    MainLoopPass();
    const headless::Frame map = headless::frames().back();
    QuickClick(CentreX(c.button), CentreY(c.button));
    headless::close_request(headless::AFTER_FRAMES, 2);
    if (c.esc) {
      headless::key(headless::AFTER_FRAMES, 4, 27);
    } else {  // the input strip, then the entry's No
      headless::mouse(headless::AFTER_FRAMES, 4, 500, 378, 1);
      headless::mouse(headless::AFTER_FRAMES, 4, 500, 378, 0);
      headless::mouse(headless::AFTER_FRAMES, 8, 560, 400, 1);
      headless::mouse(headless::AFTER_FRAMES, 8, 560, 400, 0);
    }
    const size_t before = headless::frames().size();
    PassEndedByNo(18);
    const auto& frames = headless::frames();
    size_t asking = 0;
    for (size_t i = before; i < frames.size(); ++i) {
      if (headless::frame_pixel(frames[i], 410, 350) != 0xFF9B7F7Fu) continue;
      ++asking;
      for (auto [x, y] : {std::pair{250, 250}, {700, 250}, {300, 500}, {700, 500}, {450, 300},
                          {500, 470}, {380, 380}, {650, 380}})
        EXPECT_EQ(headless::frame_pixel(frames[i], x, y), headless::frame_pixel(map, x, y))
            << "frame " << i << " at " << x << "," << y;
    }
    EXPECT_GE(asking, 3u);
  }
}

// ---------------------------------------------------------------- buttons that open the picker

TEST_F(AddTexture, AQuickClickOnAPickerRowAddsThatTexture) {
  TextureFile("a.bmp", 1);
  TextureFile("b.bmp", 2);
  QuickClick(CentreX(1), CentreY(1));
  headless::mouse(headless::AFTER_FRAMES, 3, 300, 230, 1);  // the list's second row
  headless::mouse(headless::AFTER_FRAMES, 3, 300, 230, 0);
  MainLoopPass();
  ASSERT_EQ(TextureList.hi, 0);
  EXPECT_LT(TextureList(0).Handle, -1);
  EXPECT_EQ(TextureList(0).FilePath, dir_current() + "\\textures\\b.bmp");
  EXPECT_EQ(Window(), (Palette{0, 0, 0}));
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_EQ(ModalLoopsOpen, 0);
}

TEST_F(MainLoop, LoadMapOnAnEmptyMapLeftThroughBackChangesNothing) {
  QuickClick(CentreX(3), CentreY(3));
  headless::mouse(headless::AFTER_FRAMES, 3, 460, 548, 1);  // "Back"
  headless::mouse(headless::AFTER_FRAMES, 3, 460, 548, 0);
  MainLoopPass();
  EXPECT_EQ(TextureList.hi, 0);
  EXPECT_EQ(TextureList(0).Handle, 0);
  EXPECT_EQ(WallGrid.hi1, 100);
  EXPECT_EQ(ModalLoopsOpen, 0);
}

TEST_F(MainLoop, LoadMapOnAPaintedMapAsksToSaveFirstThenOpensThePicker) {
  WallGrid(3, 4) = -7;
  QuickClick(CentreX(3), CentreY(3));
  headless::mouse(headless::AFTER_FRAMES, 2, 600, 400, 1);  // "No"
  headless::mouse(headless::AFTER_FRAMES, 2, 600, 400, 0);
  headless::mouse(headless::AFTER_FRAMES, 10, 460, 548, 1);  // the picker's "Back"
  headless::mouse(headless::AFTER_FRAMES, 10, 460, 548, 0);
  MainLoopPass();
  const auto& frames = headless::frames();
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(headless::frame_pixel(frames[0], 410, 350), 0xFFFF0000u);  // "Save this MAP?"
  EXPECT_EQ(headless::frame_pixel(frames[frames.size() - 2], 230, 175), 0xFF464646u);  // picker
  EXPECT_EQ(WallGrid(3, 4), -7);
  EXPECT_EQ(mouse_button(1), 0);
}

// ------------------------------------------------- a click or key belongs to the one loop open

// Esc ends the turned copy's preview only: Height Setup stays open, and the click on its Done
// closes it (writing the settings) without painting the cell under it.
TEST_F(MainLoop, EscEndingHeightSetupsPreviewLeavesTheDialogToItsDone) {
  using headless::AFTER_FRAMES;
  TextureList(0) = {image_new(8, 8), "TEXTURES\\t.png"};
  PaletteSelected = 0;
  MainLoopPass();
  ASSERT_LT(CurrentTexture, -1);
  std::filesystem::remove("editor.ini");
  QuickClick(CentreX(2), CentreY(2));             // "Wall Height"
  headless::mouse(AFTER_FRAMES, 2, 455, 438, 1);  // the angle's upper arrow
  headless::mouse(AFTER_FRAMES, 3, 455, 438, 0);
  headless::mouse(AFTER_FRAMES, 5, 300, 472, 1);  // "View rotated texture"
  headless::mouse(AFTER_FRAMES, 6, 300, 472, 0);
  headless::key(AFTER_FRAMES, 6, 27);             // while the preview shows
  headless::mouse(AFTER_FRAMES, 9, 340, 515, 1);  // "Done"
  headless::mouse(AFTER_FRAMES, 10, 340, 515, 0);
  for (int i = 0; i < 12; ++i) MainLoopPass();
  EXPECT_TRUE(std::filesystem::exists("editor.ini"));
  EXPECT_EQ(array_ubound(TextureList), 1);  // the turned copy
  int painted = 0;
  for (int y = WallGrid.lo2; y <= WallGrid.hi2; ++y)
    for (int x = WallGrid.lo1; x <= WallGrid.hi1; ++x) painted += WallGrid(x, y) != 0;
  EXPECT_EQ(painted, 0);
}

// The Esc that closed a settings dialog is that dialog's own: the area menu opened next stays
// open for its choice.
TEST_F(MainLoop, TheEscThatClosedADialogDoesNotCloseTheNextAreaMenu) {
  using headless::AFTER_FRAMES;
  for (int button : {2, 9}) {  // "Wall Height", "Set Grid"
    SCOPED_TRACE(button);
    WallGrid(3, 3) = -7;
    QuickClick(CentreX(button), CentreY(button));
    headless::key(AFTER_FRAMES, 3, 27);
    MainLoopPass();
    // A right-button drag over cell (3, 3), then "Delete all in this area".
    const int x = 23 + 25 * 3 - 12, y = 18 + 25 * 3 - 12;
    headless::mouse(headless::NOW, 0, x, y, 2);
    headless::mouse(AFTER_FRAMES, 1, x + 1, y + 1, 2);
    headless::mouse(AFTER_FRAMES, 2, x + 1, y + 1, 0);
    headless::mouse(AFTER_FRAMES, 4, x + 31, y + 1 + 10 + 8, 1);
    headless::mouse(AFTER_FRAMES, 5, x + 31, y + 1 + 10 + 8, 0);
    for (int i = 0; i < 4; ++i) MainLoopPass();
    EXPECT_EQ(WallGrid(3, 3), 0);
  }
}
