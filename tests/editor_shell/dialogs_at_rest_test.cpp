// The document dialog, its questions and name entry, the notice and the file picker at rest:
// a scripted session through each shows the pictures that a loop never resting shows, at the
// same moments and leaving the same drawing state, while a quiet stretch costs a pass a second
// at most (the turning cursor one a step). And what each of them leaves for the map screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/shell/toolbar_dispatch.h"
#include "editor_model/model_fixture.h"
#include "editor_shell/shell_fixture.h"

namespace {

using headless::AFTER_FRAMES;
using headless::AT_TIME;
using headless::NOW;

constexpr Color kYellow = 0xFFFFFF00;
constexpr Color kWhite = 0xFFFFFFFF;

// The centre of canvas cell (c, r) while the view starts at cell 0.
int CellX(int c) { return 23 + 25 * c - 12; }
int CellY(int r) { return 18 + 25 * r - 12; }

// A click at (x, y) at `t` seconds, the pointer brought there first.
void ClickAt(double t, int x, int y) {
  headless::mouse(AT_TIME, t, x, y, 1);
  headless::mouse(AT_TIME, t, x, y, 0);
}
void PointAt(double t, int x, int y) { headless::mouse(AT_TIME, t, x, y); }

// A stretch of a session in which nobody acts: at most this many frames a second are shown.
struct Quiet {
  double from, to, per_second;
};

struct Session {
  const char* name;
  int textures;  // texture files in the folder and in the list
  bool painted;  // a few walls painted
  std::function<void()> script;  // its times count from the end of `prepare`
  double end;
  std::vector<Quiet> quiet;
  std::function<void()> prepare = nullptr;  // main-loop passes before, their frames not compared
};

// The area menu's "Delete all in this area" over cells (2, 2) to (4, 4), run to its end: what
// it leaves is yellow.
void DeleteAllInArea() {
  const int rx = CellX(4), ry = CellY(4);
  headless::mouse(NOW, 0, CellX(2), CellY(2), 2);
  headless::mouse(AFTER_FRAMES, 1, rx, ry, 2);
  headless::mouse(AFTER_FRAMES, 2, rx, ry, 0);
  headless::mouse(AFTER_FRAMES, 4, rx + 30, ry + 18, 1);
  headless::mouse(AFTER_FRAMES, 5, rx + 30, ry + 18, 0);
  for (int i = 0; i < 20 && WallGrid(3, 3) != 0; ++i) MainLoopPass();
}

// The picture on the screen from `time` on.
struct Shown {
  double time;
  uint64_t digest;
};

struct DrawingState {
  Color foreground = 0, background = 0;
  int print_mode = 0;
  Handle font = 0;
  bool operator==(const DrawingState&) const = default;
};

struct SessionRun {
  std::vector<Shown> pictures;  // each change of picture, in order
  std::vector<double> frame_times;
  DrawingState state;
};

class DialogsAtRest : public ShellTest {
 protected:
  // A fresh start-up in a folder of its own, with `textures` textures in the texture folder
  // and in the palette.
  static void StartIn(const std::string& folder, const Session& s) {
    std::filesystem::create_directory(folder);
    std::filesystem::copy("ico", folder + "/ico");
    std::filesystem::copy_file("arial.ttf", folder + "/arial.ttf");
    std::filesystem::current_path(folder);
    headless::reset();
    EditorStartUp();
    std::filesystem::create_directories("TEXTURES");
    for (int i = 1; i <= s.textures; ++i) {
      const std::string name = "TEXTURES/t" + std::to_string(100 + i) + ".bmp";
      write_file(name, SmallBmp(i, 8, 8));
      array_redim_preserve(TextureList, TextureList.hi + (i == 1 ? 0 : 1));
      TextureList(TextureList.hi) = {image_load(name), "TEXTURES\\t" + std::to_string(100 + i) + ".bmp"};
    }
    if (s.painted)
      for (int c = 2; c <= 4; ++c) WallGrid(c, 3) = TextureList(0).Handle;
  }

  // The session run with the loops resting, or (pace > 0) never resting, a loop without a
  // frame limit making `pace` passes a second, as they ran before they could rest.
  static SessionRun RunSession(const Session& s, double pace) {
    static int runs = 0;
    StartIn((pace > 0 ? "never" : "resting") + std::to_string(++runs), s);
    frames_never_rest(pace);
    headless::frames_kept(0);
    headless::frames_digest(true);
    headless::mouse(NOW, 0, 790, 700);
    if (s.prepare) s.prepare();
    const double start = headless::clock();
    const size_t first = headless::frames().size();
    s.script();
    while (headless::clock() < start + s.end) MainLoopPass();
    SessionRun run;
    for (size_t i = first; i < headless::frames().size(); ++i) {
      const headless::Frame& f = headless::frames()[i];
      run.frame_times.push_back(f.time - start);
      if (run.pictures.empty() || run.pictures.back().digest != f.digest)
        run.pictures.push_back({f.time - start, f.digest});
    }
    run.state = {color_foreground_get(), color_background_get(), print_mode_get(), font_get()};
    std::filesystem::current_path("..");
    return run;
  }

  static std::vector<Session> Sessions() {
    return {
        {"Save MAP as: the strip, typing, the notice of an empty list",
         0,
         false,
         [] {
           ClickAt(0.3, CentreX(BtnSaveMap), CentreY(BtnSaveMap));
           headless::key(AT_TIME, 0.45, 'x');  // before the strip is clicked: goes nowhere
           PointAt(1.6, 500, 380);             // into the strip
           ClickAt(2.41, 500, 380);
           headless::key(AT_TIME, 3.6, 'a');
           headless::key(AT_TIME, 4.2, 'b');
           headless::key(AT_TIME, 4.7, 8);
           headless::key(AT_TIME, 5.4, '\r');  // nothing to save: "Map is empty!"
           PointAt(6.9, 520, 400);             // over Ok
           ClickAt(8.3, 520, 400);
         },
         9.5,
         {{0.5, 1.5, 1}, {1.7, 2.3, 1}, {2.6, 3.5, 6}, {5.6, 6.8, 1}, {7.0, 8.2, 1}}},
        {"Save this MAP? and the map picker",
         2,
         true,
         [] {
           ClickAt(0.3, CentreX(BtnLoadMap), CentreY(BtnLoadMap));
           headless::key(AT_TIME, 0.45, 'y');  // a question answers no key
           PointAt(1.2, 480, 400);  // over Yes
           ClickAt(2.6, 560, 400);  // No
           headless::key(AT_TIME, 4.1, 27);
         },
         5.5,
         {{0.5, 1.1, 1}, {1.3, 2.5, 1}, {2.8, 4.0, 1}}},
        {"Save work and exit?, Yes, and No in the name entry",
         2,
         true,
         [] {
           ClickAt(0.3, CentreX(BtnQuit), CentreY(BtnQuit));
           headless::key(AT_TIME, 0.45, 'y');
           PointAt(1.2, CentreX(BtnYes), CentreY(BtnYes));
           ClickAt(2.6, CentreX(BtnYes), CentreY(BtnYes));
           ClickAt(3.5, 500, 380);  // into the strip
           ClickAt(4.1, 560, 400);  // No
         },
         5.5,
         {{0.5, 1.1, 1}, {1.3, 2.5, 1}, {2.8, 3.4, 1}}},
        {"Add Texture: keys, a rolled wheel the window follows, a row pointed at",
         30,
         false,
         [] {
           ClickAt(0.3, CentreX(BtnAddTexture), CentreY(BtnAddTexture));
           headless::key(AT_TIME, 1.2, 0, SCAN_DOWN);
           for (int i = 0; i < 24; ++i) headless::mouse(AT_TIME, 1.8, 300, 300, 0, 1);
           PointAt(3.2, 300, 260);
           headless::key(AT_TIME, 4.6, 27);
         },
         6,
         {{0.5, 1.1, 1}, {2.3, 3.1, 1}, {3.4, 4.5, 1}, {4.8, 6, 1}}},
        {"after the area menu: Shift, the comment delay over an empty cell, Save Map",
         2,
         true,
         [] {
           headless::key_hold(AT_TIME, 0.5, 0, 42, true);  // Shift
           headless::key_hold(AT_TIME, 0.6, 0, 42, false);
           ClickAt(2.3, CentreX(BtnSaveMap), CentreY(BtnSaveMap));
           ClickAt(3.0, 500, 380);  // the strip
           ClickAt(3.5, 560, 400);  // No
         },
         4.5,
         {{0.7, 1.9, 1}},
         DeleteAllInArea},
        // Every pass prints the preview's refusal at the page's text position, a line lower
        // each time until the page scrolls under it: the line runs down the screen at the
        // picker's pace, then the picture stays shifted up a line.
        {"Load Map's picker with a file that is not a map highlighted",
         0,
         false,
         [] {
           ClickAt(0.3, CentreX(BtnLoadMap), CentreY(BtnLoadMap));
           headless::key(AT_TIME, 5.5, 27);
         },
         6.5,
         {{3.5, 5.4, 1}, {5.7, 6.5, 1}},
         [] {
           std::filesystem::create_directory("MAP");
           write_file("MAP/cut.map", "MAP3Dgarbage");
         }},
        {"New Map: both questions answered No",
         2,
         true,
         [] {
           ClickAt(0.3, CentreX(BtnNewMap), CentreY(BtnNewMap));
           PointAt(1.2, 480, 400);
           ClickAt(2.6, 560, 400);
           ClickAt(4.1, 560, 400);
         },
         5.5,
         {{0.5, 1.1, 1}, {1.3, 2.5, 1}, {3.2, 4.0, 1}}},
    };
  }

  static constexpr int BtnAddTexture = 1, BtnLoadMap = 3, BtnSaveMap = 4, BtnNewMap = 5,
                       BtnQuit = 13;
};

}  // namespace

// Each change of picture comes in the same order, within a pass of the slower pace and a tick
// of the timer of when the never resting loops show it, and the drawing state left is theirs.
TEST_F(DialogsAtRest, EachSessionShowsThePicturesOfLoopsThatNeverRest) {
  for (const Session& s : Sessions()) {
    SCOPED_TRACE(s.name);
    const SessionRun resting = RunSession(s, 0);
    const SessionRun never = RunSession(s, 100);
    EXPECT_EQ(resting.pictures.size(), never.pictures.size());
    if (resting.pictures.size() != never.pictures.size()) continue;
    for (size_t i = 0; i < never.pictures.size(); ++i) {
      EXPECT_EQ(resting.pictures[i].digest, never.pictures[i].digest) << "picture " << i;
      EXPECT_NEAR(resting.pictures[i].time, never.pictures[i].time, 0.05 + 1 / 18.2)
          << "picture " << i;
    }
    EXPECT_EQ(resting.state, never.state);
    // The session shows what it says: its loops drew more than the map screen.
    EXPECT_GT(never.pictures.size(), 5u);
  }
}

TEST_F(DialogsAtRest, AQuietStretchShowsAFrameASecondOrOneACursorStep) {
  for (const Session& s : Sessions()) {
    SCOPED_TRACE(s.name);
    const SessionRun run = RunSession(s, 0);
    for (const Quiet& q : s.quiet) {
      int frames = 0;
      for (double t : run.frame_times) frames += t > q.from && t < q.to;
      EXPECT_LE(frames, static_cast<int>(std::ceil((q.to - q.from) * q.per_second)) + 1)
          << q.from << " to " << q.to;
    }
  }
}

// After the area menu's "Delete all" (which leaves yellow), the pointer resting on an empty
// cell, Shift tapped and the comment delay run out: "Save MAP as:" is white, as a pass at the
// main loop's pace has set it back by then.
TEST_F(DialogsAtRest, TheColoursTheCommentDelaySetsBackAreSetOnTimeOverAnEmptyCell) {
  StartIn("late", Session{"", 2, true, nullptr, 0, {}});
  ASSERT_EQ(ShowComments, 1);
  ASSERT_EQ(CommentDelay, 2);
  DeleteAllInArea();
  ASSERT_EQ(WallGrid(3, 3), 0);
  ASSERT_EQ(color_foreground_get(), kYellow) << "the menu no longer leaves yellow";
  const double t = headless::clock();
  headless::key_hold(AT_TIME, 0.5, 0, 42, true);  // Shift
  headless::key_hold(AT_TIME, 0.6, 0, 42, false);
  ClickAt(2.3, CentreX(BtnSaveMap), CentreY(BtnSaveMap));
  ClickAt(3.0, 500, 380);                         // its strip
  ClickAt(3.5, 560, 400);                         // its No
  size_t entry_frame = 0;
  while (headless::clock() < t + 4 && entry_frame == 0) {
    MainLoopPass();
    for (size_t i = 0; i < headless::frames().size(); ++i)
      if (headless::frame_pixel(headless::frames()[i], 399, 370) == kWhite &&
          headless::frame_pixel(headless::frames()[i], 500, 380) == 0xFF9B7F7F)
        entry_frame = i;
  }
  ASSERT_NE(entry_frame, 0u) << "no frame of the name entry";
  int yellow = 0, white = 0;
  for (int y = 348; y <= 368; ++y)
    for (int x = 402; x <= 620; ++x) {
      const uint32_t p = headless::frame_pixel(headless::frames()[entry_frame], x, y);
      yellow += p == kYellow;
      white += p == kWhite;
    }
  EXPECT_EQ(yellow, 0);
  EXPECT_GT(white, 20);
}

// A key belongs to the one loop that is open: the Esc that closed the picker closes nothing
// else, and the area menu opened next takes its choice.
TEST_F(DialogsAtRest, TheEscThatLeftThePickerDoesNotCloseTheNextAreaMenu) {
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "the name entry left with Esc and No" : "Add Texture left with Esc");
    StartIn(dialog ? "entry" : "picker", Session{"", 2, true, nullptr, 0, {}});
    if (dialog) {
      headless::mouse(NOW, 0, CentreX(BtnSaveMap), CentreY(BtnSaveMap), 1);
      headless::mouse(NOW, 0, CentreX(BtnSaveMap), CentreY(BtnSaveMap), 0);
      headless::mouse(AFTER_FRAMES, 2, 500, 380, 1);  // into the strip
      headless::mouse(AFTER_FRAMES, 2, 500, 380, 0);
      headless::key(AFTER_FRAMES, 4, 27);
      headless::mouse(AFTER_FRAMES, 6, 560, 400, 1);  // No
      headless::mouse(AFTER_FRAMES, 6, 560, 400, 0);
    } else {
      headless::mouse(NOW, 0, CentreX(BtnAddTexture), CentreY(BtnAddTexture), 1);
      headless::mouse(NOW, 0, CentreX(BtnAddTexture), CentreY(BtnAddTexture), 0);
      headless::key(AFTER_FRAMES, 3, 27);
    }
    MainLoopPass();
    ASSERT_EQ(ModalLoopsOpen, 0);
    MainLoopPass();
    DeleteAllInArea();
    EXPECT_EQ(WallGrid(3, 3), 0) << "the area menu closed before its choice";
    std::filesystem::current_path("..");
  }
}
