// The main loop's kept picture: a scripted session shows the very frames that a full redraw
// of every pass shows, and a pass at rest draws nothing on the page nor on the kept frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/canvas/screen_picture.h"
#include "editor_model/model_fixture.h"
#include "editor_shell/shell_fixture.h"

namespace {

using headless::AFTER_FRAMES;
using headless::NOW;

// The centre of canvas cell (c, r) while the view starts at cell 0.
int CellX(int c) { return 23 + 25 * c - 12; }
int CellY(int r) { return 18 + 25 * r - 12; }

uint64_t PixelsHash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 14695981039346656037ull;
  for (uint32_t p : pixels) h = (h ^ p) * 1099511628211ull;
  return h;
}

bool ShowsColor(const headless::Frame& f, uint32_t color) {
  for (uint32_t p : f.pixels)
    if (p == color) return true;
  return false;
}

// One step of a session: events scripted, then main-loop passes run.
struct Phase {
  const char* name;
  std::function<void()> script;
  int passes;
};

class ScreenPictureTest : public ShellTest {
 protected:
  void TearDown() override {
    FullRedrawEveryPass = false;
    ShellTest::TearDown();
  }

  // A fresh start-up in a folder of its own (a session leaves files the picker lists), with
  // three textures in the palette, the first one chosen.
  static void StartWithTextures(const std::string& folder) {
    std::filesystem::create_directory(folder);
    std::filesystem::copy("ico", folder + "/ico");
    std::filesystem::copy_file("arial.ttf", folder + "/arial.ttf");
    std::filesystem::current_path(folder);
    headless::reset();
    // Enough for the frames of one pass; each pass's frames are looked at before the next.
    headless::frames_kept(64);
    EditorStartUp();
    std::filesystem::create_directories("TEXTURES");
    for (int i = 1; i <= 3; ++i) {
      const std::string name = "TEXTURES/t" + std::to_string(i) + ".bmp";
      write_file(name, SmallBmp(i * 5, 16, 16));
      array_redim_preserve(TextureList, TextureList.hi + 1);
      TextureList(TextureList.hi) = {image_load(name), "TEXTURES\\t" + std::to_string(i) + ".bmp"};
    }
    PaletteSelected = 1;
  }

  static void QuickRightClickArea(int c1, int r1, int c2, int r2, int item) {
    const int rx = CellX(c2), ry = CellY(r2);
    headless::mouse(NOW, 0, CellX(c1), CellY(r1), 2);
    headless::mouse(AFTER_FRAMES, 1, rx, ry, 2);
    headless::mouse(AFTER_FRAMES, 2, rx, ry, 0);
    const int item_y = ry + 10 + 16 * (item - 1) + 8;
    headless::mouse(AFTER_FRAMES, 4, rx + 30, item_y, 1);
    headless::mouse(AFTER_FRAMES, 5, rx + 30, item_y, 0);
  }

  static void Drag(int button_bits, int c1, int r1, int c2, int r2) {
    headless::mouse(NOW, 0, CellX(c1), CellY(r1), button_bits);
    headless::mouse(AFTER_FRAMES, 1, CellX(c2), CellY(r1), button_bits);
    headless::mouse(AFTER_FRAMES, 2, CellX(c2), CellY(r2), button_bits);
    headless::mouse(AFTER_FRAMES, 3, CellX(c2), CellY(r2), 0);
  }

  // A dialog opened from the toolbar and left with Esc, or (the name entry) with its No.
  static void DialogAndBack(int button, bool esc) {
    headless::mouse(NOW, 0, CentreX(button), CentreY(button));
    headless::mouse(AFTER_FRAMES, 1, CentreX(button), CentreY(button), 1);
    headless::mouse(AFTER_FRAMES, 1, CentreX(button), CentreY(button), 0);
    if (esc) {
      headless::key(AFTER_FRAMES, 5, 27);
      return;
    }
    headless::mouse(AFTER_FRAMES, 5, 500, 378, 1);
    headless::mouse(AFTER_FRAMES, 5, 500, 378, 0);
    headless::mouse(AFTER_FRAMES, 9, 560, 400, 1);
    headless::mouse(AFTER_FRAMES, 9, 560, 400, 0);
  }

  static std::vector<Phase> Session() {
    std::vector<Phase> phases = {
        {"at rest over the toolbar", [] { headless::mouse(NOW, 0, 790, 700); }, 3},
        {"cells painted", [] { Drag(1, 2, 2, 5, 3); }, 6},
        {"ceiling latched", [] { QuickClick(CentreX(BtnDrawCeiling), CentreY(BtnDrawCeiling)); }, 2},
        {"ceiling painted over walls", [] { Drag(1, 3, 2, 6, 4); }, 6},
        {"second texture chosen", [] { QuickClick(960, 190); }, 2},
        {"floor latched", [] { QuickClick(CentreX(BtnDrawFloor), CentreY(BtnDrawFloor)); }, 2},
        {"floor painted", [] { Drag(1, 1, 5, 4, 7); }, 6},
        {"a block painted",
         [] {
           MouseMode = 1;
           Drag(1, 8, 8, 10, 9);
         },
         6},
        {"a cell erased", [] { Drag(4, 3, 3, 3, 3); }, 5},
        {"palette arrows and wheel",
         [] {
           headless::mouse(NOW, 0, 970, 30, 1);
           headless::mouse(AFTER_FRAMES, 2, 970, 30, 0);
           headless::mouse(AFTER_FRAMES, 3, 970, 300, 0, 1);
         },
         6},
        {"scrolled by keys",
         [] {
           headless::mouse(NOW, 0, CellX(6), CellY(6));
           for (int scan : {SCAN_RIGHT, SCAN_RIGHT, SCAN_DOWN, SCAN_LEFT, SCAN_UP, SCAN_DOWN})
             headless::key(NOW, 0, 0, scan);
         },
         8},
        {"hovered until the comment shows", [] { headless::mouse(NOW, 0, CellX(3), CellY(4)); }, 60},
        {"area copied", [] { QuickRightClickArea(2, 2, 4, 4, 3); }, 4},
        {"area pasted", [] { QuickRightClickArea(12, 12, 12, 12, 4); }, 4},
        {"area flipped",
         [] {
           QuickRightClickArea(1, 1, 5, 5, 6);
           // The way to flip: a second menu, opened where the first was clicked.
           const int x = CellX(5) + 30, y = CellY(5) + 10 + 16 * 5 + 8;
           headless::mouse(AFTER_FRAMES, 7, x + 30, y + 18, 1);
           headless::mouse(AFTER_FRAMES, 8, x + 30, y + 18, 0);
         },
         4},
        {"block height setup",
         [] {
           QuickRightClickArea(2, 2, 3, 3, 5);
           headless::mouse(AFTER_FRAMES, 8, 250, 515, 1);
           headless::mouse(AFTER_FRAMES, 9, 250, 515, 0);
         },
         4},
        {"area cleared", [] { QuickRightClickArea(8, 8, 9, 9, 1); }, 4},
        {"height setup", [] { DialogAndBack(2, true); }, 4},
        {"grid setup", [] { DialogAndBack(9, true); }, 4},
        {"texture picker", [] { DialogAndBack(1, true); }, 4},
        {"object picker", [] { DialogAndBack(6, true); }, 4},
        {"name entry", [] { DialogAndBack(4, false); }, 4},
    };
    for (int mode = 0; mode <= 4; ++mode) {
      phases.push_back({"Space held", [mode] {
                          LayersMode = static_cast<int16_t>(mode);
                          headless::mouse(NOW, 0, CellX(4), CellY(3));
                          headless::key_hold(NOW, 0, ' ', 0, true);
                          headless::key_hold(AFTER_FRAMES, 3, ' ', 0, false);
                        },
                        5});
    }
    return phases;
  }

  // Every frame presented in the session, in order, as a hash of its pixels; a frame that
  // showed the comment box (its yellow) counted.
  static std::vector<uint64_t> SessionFrames(bool full_redraw, int& comment_frames) {
    FullRedrawEveryPass = full_redraw;
    StartWithTextures(full_redraw ? "full" : "kept");
    std::vector<uint64_t> hashes;
    size_t seen = 0;
    comment_frames = 0;
    for (const Phase& phase : Session()) {
      phase.script();
      for (int i = 0; i < phase.passes; ++i) {
        MainLoopPass();
        const auto& frames = headless::frames();
        for (; seen < frames.size(); ++seen) {
          EXPECT_FALSE(frames[seen].pixels.empty()) << phase.name << ": frame pixels dropped";
          hashes.push_back(PixelsHash(frames[seen].pixels));
          comment_frames += ShowsColor(frames[seen], 0xFFFFFF00) ? 1 : 0;
        }
      }
    }
    std::filesystem::current_path("..");
    return hashes;
  }
};

}  // namespace

TEST_F(ScreenPictureTest, AScriptedSessionShowsTheFramesOfAFullRedrawOfEveryPass) {
  int kept_comments = 0, full_comments = 0;
  const std::vector<uint64_t> kept = SessionFrames(false, kept_comments);
  const std::vector<uint64_t> full = SessionFrames(true, full_comments);
  ASSERT_EQ(kept.size(), full.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], full[i]) << "frame " << i;
  // The session shows what it says: many different pictures, the comment box among them.
  EXPECT_GT(std::set<uint64_t>(kept.begin(), kept.end()).size(), 40u);
  EXPECT_GT(kept_comments, 5);
  EXPECT_EQ(kept_comments, full_comments);
}

// Resting over a painted cell with its comment shown, and over the toolbar.
TEST_F(ScreenPictureTest, APassAtRestDrawsNothing) {
  for (const auto& [x, y] : {std::pair{CellX(2), CellY(2)}, std::pair{790, 700}}) {
    SCOPED_TRACE(x);
    StartWithTextures(std::to_string(x));
    for (int c = 1; c <= 5; ++c) WallGrid(c, 2) = TextureList(1).Handle;
    headless::mouse(NOW, 0, x, y);
    for (int i = 0; i < 50; ++i) MainLoopPass();
    const uint64_t page = image_version(display_get()), kept = image_version(FramePage);
    const size_t frames = headless::frames().size();
    for (int i = 0; i < 5; ++i) MainLoopPass();
    EXPECT_EQ(image_version(display_get()), page);
    EXPECT_EQ(image_version(FramePage), kept);
    EXPECT_EQ(headless::frames().size(), frames + 5);  // a frame is still presented each pass
    FullRedrawEveryPass = true;
    MainLoopPass();
    EXPECT_NE(image_version(display_get()), page);
    FullRedrawEveryPass = false;
    std::filesystem::current_path("..");
  }
}
