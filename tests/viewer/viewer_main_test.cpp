// The viewer's start-up and main loop: map choice, frames, walking and collision, turning.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

namespace fs = std::filesystem;

const Color Bar = 0xFF323200;

// Sets the program's command line as if the viewer had been started with these arguments.
void CommandLine(std::vector<std::string> args) {
  std::vector<char*> argv = {const_cast<char*>("viewer")};
  for (std::string& a : args) argv.push_back(a.data());
  platform_start(int(argv.size()), argv.data(), BACKEND_HEADLESS);
}

int RunViewer() {
  try {
    ViewerMain();
  } catch (const ProgramEnded& e) {
    return e.code;
  }
}

class ViewerLoop : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
    DefaultMapPath = "map/b003.map";
    CommandLine({});
    fs::create_directory("map");
  }
  void TearDown() override {
    CommandLine({});
    MapFolderTest::TearDown();
  }

  // A 10 by 10 map: floors and ceilings everywhere but under walls; walls where the picture
  // has '#', the rest of the picture's rows and columns empty.
  static void WriteMap(const std::string& path, const std::vector<std::string>& picture) {
    std::vector<int32_t> wall(100, -1), floor(100, 1), ceiling(100, 1);
    for (size_t y = 0; y < picture.size(); ++y)
      for (size_t x = 0; x < picture[y].size(); ++x)
        if (picture[y][x] == '#') wall[y * 10 + x] = 1, floor[y * 10 + x] = -1;
    WriteFile(path, MakeMap({{"t.png", ImageFileBytes("png", 0xFF808080)}}, 0, 10, 10, wall,
                            floor, ceiling));
  }

  // Steps 5, 8 and 11 of a pass: the typed key and the wall test.
  static void Walk(int scan) {
    OldPosX = PosX;
    OldPosZ = PosZ;
    ApplyTypedKey(std::string(1, '\0') + char(scan));
    if (PosX < 0 && PosZ < 0) CollisionTest();
  }
};

// Column 5, row 3 holds the wall ahead of the start position.
const std::vector<std::string> PillarMap = {"", "", "", ".....#"};

TEST_F(ViewerLoop, CommandLineChoosesTheMapPath) {
  const struct {
    std::string line, path;
  } cases[] = {{"level1", "map/level1.map"}, {"level1.MAP", "map/level1.MAP"},
               {"ab", "map/ab.map"},         {"x.ma", "map/x.ma.map"},
               {"a b", "map/a b.map"},       {"", "map/b003.map"}};
  for (const auto& c : cases) EXPECT_EQ(MapPathFromCommandLine(c.line), c.path) << c.line;
  DefaultMapPath = "map/demo000.map";
  EXPECT_EQ(MapPathFromCommandLine(""), "map/demo000.map");
  CommandLine({"a", "b"});
  EXPECT_EQ(MapPathFromCommandLine(command_line()), "map/a b.map");
}

TEST_F(ViewerLoop, StartsFullScreenShowsTheBarThenTheMapAndEndsOnEsc) {
  headless::desktop_size(1920, 1080);
  WriteMap("map/b003.map", PillarMap);
  headless::key(headless::AFTER_FRAMES, 3, 27);
  EXPECT_EQ(RunViewer(), 0);

  const auto& frames = headless::frames();
  ASSERT_EQ(frames.size(), 3u);  // the pass that read Esc presented nothing
  EXPECT_EQ(frames[0].width, 1920);
  EXPECT_EQ(frames[0].height, 1080);
  EXPECT_TRUE(headless::pointer().fullscreen);
  EXPECT_TRUE(headless::pointer().hidden);
  ASSERT_FALSE(headless::pointer().moves.empty());
  EXPECT_EQ(headless::pointer().moves[0], std::make_pair(960, 540));
  EXPECT_EQ(PointerHomeX, 960);
  EXPECT_EQ(PointerHomeY, 540);

  // Seen from (0, 0, -1) looking away from the map: whatever row 0 gives lies behind the
  // camera's near plane (0.1 ahead of the eye), so the first picture shows only the bar.
  for (const auto& t : frames[0].triangles)
    for (const auto& v : t.v) EXPECT_GT(v[2], -0.1f);
  EXPECT_FALSE(frames[1].triangles.empty());
  for (const auto& f : frames) {
    EXPECT_EQ(headless::frame_pixel(f, 0, 980), Bar);
    EXPECT_EQ(headless::frame_pixel(f, 1919, 1079), Bar);
    EXPECT_EQ(headless::frame_pixel(f, 500, 979) >> 24, 0u);
  }
  EXPECT_EQ(EyeX, 5);
  EXPECT_EQ(EyeZ, 5);
  EXPECT_TRUE(fs::exists("SWAPP/t.png"));
}

// Where there is no map the viewer says so in one box naming the path it looked for, then Yes
// walks an empty world (every move is beyond it and undone) and No ends the viewer. Nothing is
// made at the name, and a map that is there raises no box.
TEST_F(ViewerLoop, WithoutAMapOneBoxNamesThePathLookedFor) {
  const std::string tail = "\"\n\nContinue?";
  const std::string not_found = "In LoadWorld:\nFile not found\nFiles concerned: 1, the first \"";
  const std::string no_map =
      "In LoadWorld:\nUnsupported MAP format.\nFiles concerned: 1, the first \"";
  std::vector<int32_t> one(1, 1);
  const std::string map =
      MakeMap({{"t.png", ImageFileBytes("png", 0xFF808080)}}, 0, 1, 1, one, one, one);
  const struct {
    const char* what;
    std::vector<std::string> line;  // the viewer's arguments
    std::function<void()> make;
    const char* title;  // "" when there is a map and no box
    std::string text;
  } cases[] = {
      {"a name with no file", {"nosuch"}, [] {}, "Unhandled Error #53",
       not_found + "map/nosuch.map" + tail},
      {"no name and no default map", {}, [] {}, "Unhandled Error #53",
       not_found + "map/b003.map" + tail},
      {"a path given from the map folder", {"map/b003.map"},
       [&] { write_file("map/b003.map", map); }, "Unhandled Error #53",
       not_found + "map/map/b003.map" + tail},
      {"a folder named like the map", {"dir"}, [] { fs::create_directory("map/dir.map"); },
       "Unhandled Error #53", not_found + "map/dir.map" + tail},
      {"a link leading nowhere", {"gone"},
       [] { fs::create_symlink("nowhere.map", "map/gone.map"); }, "Unhandled Error #53",
       not_found + "map/gone.map" + tail},
      {"a file that is no map", {"notes"}, [] { write_file("map/notes.map", "just some notes"); },
       "Unhandled Error", no_map + "map/notes.map" + tail},
      {"an empty file", {"empty.MAP"}, [] { write_file("map/empty.MAP", ""); }, "Unhandled Error",
       no_map + "map/empty.MAP" + tail},
      {"a cut map", {"cut"}, [&] { write_file("map/cut.map", map.substr(0, map.size() - 4)); },
       "Unhandled Error", no_map + "map/cut.map" + tail},
      {"a map", {"whole"}, [&] { write_file("map/whole.map", map); }, "", ""},
  };
  auto map_folder = [] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("map")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const auto& c : cases) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
      fs::remove_all("map");
      fs::remove_all("SWAPP");
      fs::create_directory("map");
      c.make();
      const std::vector<std::string> made = map_folder();
      headless::reset();
      ViewerReset();
      CommandLine(c.line);
      headless::box_answers({yes});
      headless::key(headless::AFTER_FRAMES, 2, 0, SCAN_UP);
      headless::key(headless::AFTER_FRAMES, 3, 27);
      EXPECT_EQ(RunViewer(), 0);
      const bool boxed = c.title[0] != '\0';
      if (boxed) {
        ASSERT_EQ(headless::boxes().size(), 1u);
        EXPECT_EQ(headless::boxes()[0].title, c.title);
        EXPECT_EQ(headless::boxes()[0].text, c.text);
      } else {
        EXPECT_TRUE(headless::boxes().empty());
      }
      EXPECT_EQ(array_ubound(CellTable) == 0, boxed);
      EXPECT_EQ(map_folder(), made);
      if (boxed && !yes) {
        EXPECT_TRUE(headless::frames().empty()) << "No ends the viewer before its first frame";
        continue;
      }
      EXPECT_EQ(headless::frames().size(), 3u);  // the loop went on until Esc
      if (!boxed) continue;
      EXPECT_EQ(PosZ, -5);  // every move is beyond an empty world and undone
      for (const auto& f : headless::frames()) EXPECT_TRUE(f.triangles.empty());
      EXPECT_FALSE(fs::exists("SWAPP"));
    }
  }
}

TEST_F(ViewerLoop, WalkingUpStopsHalfAUnitFromTheWall) {
  WriteMap("map/b003.map", PillarMap);
  for (int k = 1; k <= 3; ++k) headless::key(headless::AFTER_FRAMES, k, 0, SCAN_UP);
  headless::key(headless::AFTER_FRAMES, 5, 27);
  EXPECT_EQ(RunViewer(), 0);
  EXPECT_EQ(EyeZ, 4.0f);
  EXPECT_EQ(EyeX, 5.0f);
}

TEST_F(ViewerLoop, CollisionStopsWalkingBackwardAndByTheMapEdge) {
  WallsFromPicture({"..........", "..........", "..........", ".....#....", "..........",
                    "..........", "..........", "..........", "..........", ".........."});
  PosX = -5, PosZ = -0.5f;
  Walk(SCAN_DOWN);
  EXPECT_EQ(PosZ, -1.0f);
  Walk(SCAN_DOWN);  // the probe at 2.2 looks at row 3
  EXPECT_EQ(PosZ, -1.0f);
  EXPECT_EQ(ProbeRow, 3);

  // Stepping right along row 8 toward the last column: a probe beyond column 10 is undone.
  PosX = -8, PosZ = -8;
  Walk(SCAN_RIGHT);
  EXPECT_EQ(PosX, -9);
  Walk(SCAN_RIGHT);
  EXPECT_EQ(PosX, -9);
  EXPECT_EQ(ProbeColumn, 10);
}

TEST_F(ViewerLoop, WithTheEyeOutsideThePositiveQuarterWallsDoNotStopIt) {
  WallsFromPicture({"#####", "#####", "#####", "#####", "#####"});
  PosX = 0.5f, PosZ = -2;  // eye X below 0
  Walk(SCAN_UP);
  EXPECT_EQ(PosZ, -1.5f);
}

TEST_F(ViewerLoop, ProbeOutsideANegativeSizedGridUndoesTheMove) {
  grid_redim(WallFlagGrid, 0, -1, 0, 5);
  MapColumns = -1, MapRows = 5;
  PosX = -2, PosZ = -2;
  Walk(SCAN_UP);
  EXPECT_EQ(PosX, -2);
  EXPECT_EQ(PosZ, -2);
  EXPECT_TRUE(error_log().empty());
}

TEST_F(ViewerLoop, YawWrapsAndPitchIsClampedAPassLater) {
  WriteMap("map/b003.map", PillarMap);
  ViewerStartUp();
  ViewerPass(true);
  Yaw = 6.3f;
  ViewerPass(false);
  EXPECT_EQ(Yaw, 0.0f);
  Yaw = -6.3f;
  ViewerPass(false);
  EXPECT_EQ(Yaw, 0.0f);

  Pitch = 1.0471976f;
  headless::key(headless::NOW, 0, 'z');
  ViewerPass(false);
  EXPECT_FLOAT_EQ(Pitch, 1.0471976f + 0.02f);
  ViewerPass(false);
  EXPECT_EQ(Pitch, 1.0471976f);
  Pitch = -2;
  ViewerPass(false);
  EXPECT_EQ(Pitch, -1.0471976f);
}

TEST_F(ViewerLoop, KeysTiltAndRoll) {
  const struct {
    int key;
    float pitch, roll;
  } cases[] = {{'a', -0.02f, 0}, {'A', -0.02f, 0}, {'z', 0.02f, 0}, {'Z', 0.02f, 0},
               {'s', 0, -0.02f}, {'S', 0, -0.02f}, {'x', 0, 0.02f}, {'X', 0, 0.02f},
               {'q', 0, 0}};
  for (const auto& c : cases) {
    Pitch = 0, Roll = 0;
    ApplyTypedKey(std::string(1, char(c.key)));
    EXPECT_FLOAT_EQ(Pitch, c.pitch) << char(c.key);
    EXPECT_FLOAT_EQ(Roll, c.roll) << char(c.key);
  }
}

TEST_F(ViewerLoop, MouseLookTurnsByFixedStepsAndRecentresThePointer) {
  WriteMap("map/b003.map", PillarMap);
  ViewerStartUp();  // desktop 1024 x 768: home (512, 384)
  EXPECT_EQ(MouseStepX(), 0.0f);  // no event seen yet: the pointer counts as at home
  ViewerPass(true);
  EXPECT_EQ(Yaw, 0.0f);
  EXPECT_EQ(Pitch, 0.0f);

  const size_t moves = headless::pointer().moves.size();
  headless::mouse(headless::NOW, 0, 900, 100);  // far right and up: one step each way
  ViewerPass(false);
  EXPECT_FLOAT_EQ(Yaw, 0.015f);
  EXPECT_FLOAT_EQ(Pitch, -0.015f);
  ASSERT_GT(headless::pointer().moves.size(), moves);
  EXPECT_EQ(headless::pointer().moves.back(), std::make_pair(512, 384));
  ViewerPass(false);  // the pointer is back home: no further turn
  EXPECT_FLOAT_EQ(Yaw, 0.015f);

  headless::mouse(headless::NOW, 0, 511, 385);
  ViewerPass(false);
  EXPECT_FLOAT_EQ(Yaw, 0.0f);
  EXPECT_FLOAT_EQ(Pitch, 0.0f);
}

TEST_F(ViewerLoop, HeldButtonsTurnEveryPass) {
  WriteMap("map/b003.map", PillarMap);
  headless::mouse(headless::NOW, 0, 512, 384, 2);  // right button held
  headless::key(headless::AFTER_FRAMES, 50, 27);
  RunViewer();
  EXPECT_NEAR(Yaw, 1.0, 1e-4);

  ViewerReset();
  headless::reset();
  headless::mouse(headless::NOW, 0, 512, 384, 3);  // both: the turns cancel
  headless::key(headless::AFTER_FRAMES, 20, 27);
  RunViewer();
  EXPECT_NEAR(Yaw, 0.0, 1e-6);
}

// Whether two frames hand over the same triangles, vertex for vertex and point for point.
bool SamePicture(const headless::Frame& a, const headless::Frame& b) {
  if (a.triangles.size() != b.triangles.size()) return false;
  for (size_t i = 0; i < a.triangles.size(); ++i)
    if (std::memcmp(&a.triangles[i], &b.triangles[i], sizeof(Triangle3D)) != 0) return false;
  return a.pixels == b.pixels;
}

// Nobody touches the viewer: once the map is in the picture the loop sleeps, waking only when
// the longest rest ends (a virtual second) or input comes, and every pass shows the picture of
// the one before until a key changes it.
TEST_F(ViewerLoop, StandingStillTheLoopRestsUntilInput) {
  WriteMap("map/b003.map", PillarMap);
  headless::key(headless::AT_TIME, 10, 'a');  // tilts the view: one new picture
  headless::key(headless::AT_TIME, 20, 27);
  EXPECT_EQ(RunViewer(), 0);
  EXPECT_GE(headless::clock(), 20.0);

  const auto& frames = headless::frames();
  ASSERT_GE(frames.size(), 3u);
  // A pass a second at most, a few more right after the start and the key.
  EXPECT_LE(frames.size(), 26u);
  EXPECT_FALSE(SamePicture(frames[0], frames[1]));  // the bar alone, then the map
  size_t tilted = 2;
  while (tilted < frames.size() && SamePicture(frames[tilted], frames[1])) ++tilted;
  ASSERT_LT(tilted, frames.size()) << "the key shows";
  for (size_t i = tilted; i < frames.size(); ++i)
    EXPECT_TRUE(SamePicture(frames[i], frames[tilted])) << "frame " << i;
  EXPECT_FLOAT_EQ(Pitch, -0.02f);
}

// A viewer run with one input held: every frame's picture (its triangles and a digest of its
// pixels) and when it was shown.
struct HeldRun {
  std::vector<double> times;
  std::vector<uint64_t> digests;
  std::vector<std::vector<Triangle3D>> triangles;
  double clock = 0;
  std::string failure;  // the watchdog's word when the loop never let the clock move on
};

bool SamePicture(const HeldRun& a, size_t i, const HeldRun& b, size_t j) {
  if (a.digests[i] != b.digests[j] || a.triangles[i].size() != b.triangles[j].size()) return false;
  for (size_t k = 0; k < a.triangles[i].size(); ++k)
    if (std::memcmp(&a.triangles[i][k], &b.triangles[j][k], sizeof(Triangle3D)) != 0) return false;
  return true;
}

// The frames at which the picture changes, the first included.
std::vector<size_t> Changes(const HeldRun& run) {
  std::vector<size_t> at;
  for (size_t i = 0; i < run.times.size(); ++i)
    if (i == 0 || !SamePicture(run, i, run, i - 1)) at.push_back(i);
  return at;
}

struct HeldCase {
  const char* what;
  void (*script)();  // the input held, and the Esc that ends the run
  bool rests;
  std::vector<double> presses;  // when a key typed again moves the camera; none: every pass
};

// Up held: the display's auto-repeat types it again, after a pause, at a steady rate.
const std::vector<double> kUpPresses = {2.0, 2.66, 2.7, 2.74, 2.78};

// On a small desktop, to keep the many frames of the runs cheap; the pointer is at its home
// (160, 120) all along: it turns nothing by itself.
constexpr int kDesktopW = 320, kDesktopH = 240;
const HeldCase kHeldCases[] = {
    {"q, which moves nothing",
     [] {
       headless::key_hold(headless::NOW, 0, 'q', 0, true);
       headless::key(headless::AT_TIME, 10, 27);
     },
     true, {}},
    {"the middle button, which turns nothing",
     [] {
       headless::mouse(headless::NOW, 0, 160, 120, 4);
       headless::key(headless::AT_TIME, 10, 27);
     },
     true, {}},
    {"Shift alone",
     [] {
       headless::key_hold(headless::NOW, 0, 0, 42, true);
       headless::key(headless::AT_TIME, 10, 27);
     },
     true, {}},
    {"the Up arrow, its presses repeated",
     [] {
       for (double t : kUpPresses) headless::key_hold(headless::AT_TIME, t, 0, SCAN_UP, true);
       headless::key(headless::AT_TIME, 10, 27);
     },
     false, kUpPresses},
    {"the left button, which turns every pass",
     [] {
       headless::mouse(headless::NOW, 0, 160, 120, 1);
       headless::key(headless::AFTER_FRAMES, 40, 27);
     },
     false, {}},
};

class ViewerHeldInput : public ViewerLoop {
 protected:
  // The run with the loop resting, or (pace > 0) never resting, as it ran before it could,
  // a pass taking 1 / pace virtual seconds.
  static HeldRun Run(const HeldCase& c, double pace) {
    ViewerReset();
    headless::reset();
    headless::desktop_size(kDesktopW, kDesktopH);
    headless::watchdog(20000);
    headless::frames_kept(0);  // compared by their digests
    headless::frames_digest(true);
    frames_never_rest(pace);
    c.script();
    HeldRun run;
    try {
      RunViewer();
    } catch (const std::runtime_error& e) {
      run.failure = e.what();
    }
    for (const headless::Frame& f : headless::frames()) {
      run.times.push_back(f.time);
      run.digests.push_back(f.digest);
      run.triangles.push_back(f.triangles);
    }
    run.clock = headless::clock();
    return run;
  }
  void SetUp() override {
    ViewerLoop::SetUp();
    WriteMap("map/b003.map", {});  // nothing in the way of a step
  }
};

// A held key or button that leaves the camera as the pass found it rests as if nobody touched
// the viewer: a pass a second, a few more at the start. One that moves the camera keeps every
// pass going: a held button turns it every pass, the clock never moving on; each press of a
// held key typed again shows its step as the press comes, and the passes that draw it follow
// it at once.
TEST_F(ViewerHeldInput, AHeldInputRestsUnlessItMovesTheCamera) {
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.what);
    const HeldRun run = Run(c, 0);
    ASSERT_EQ(run.failure, "");
    const std::vector<size_t> changes = Changes(run);
    if (c.rests) {
      EXPECT_EQ(changes.size(), 2u);  // the bar alone, then the map
      EXPECT_GE(run.clock, 10.0);
      EXPECT_LE(run.times.size(), 15u);
    } else if (c.presses.empty()) {
      EXPECT_EQ(changes.size(), 40u);
      EXPECT_EQ(run.times.size(), 40u);
      EXPECT_EQ(run.clock, 0.0);
    } else {
      for (size_t i : changes) {
        const double t = run.times[i];
        EXPECT_TRUE(t == 0 || std::count(c.presses.begin(), c.presses.end(), t) == 1)
            << "a new picture at " << t;
      }
      for (double t : c.presses) {
        EXPECT_TRUE(std::any_of(changes.begin(), changes.end(),
                                [&](size_t i) { return run.times[i] == t; }))
            << "no new picture at " << t;
        EXPECT_LE(std::count(run.times.begin(), run.times.end(), t), 3) << t;
      }
      EXPECT_EQ(EyeZ, 5 - 0.5f * static_cast<float>(c.presses.size()));
      EXPECT_LE(run.times.size(), 3 * c.presses.size() + 15);
    }
  }
}

// Each run shows the pictures of a loop that never rests, in the same order, each within a
// pass of that loop's pace of when it shows it.
TEST_F(ViewerHeldInput, EachRunShowsThePicturesOfALoopThatNeverRests) {
  constexpr double Pace = 100;
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.what);
    const HeldRun rested = Run(c, 0);
    const HeldRun never = Run(c, Pace);
    ASSERT_EQ(rested.failure, "");
    ASSERT_EQ(never.failure, "");
    const std::vector<size_t> a = Changes(rested), b = Changes(never);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_TRUE(SamePicture(rested, a[k], never, b[k])) << "picture " << k;
      EXPECT_NEAR(rested.times[a[k]], never.times[b[k]], 1 / Pace + 1e-9) << "picture " << k;
    }
    EXPECT_TRUE(SamePicture(rested, rested.times.size() - 1, never, never.times.size() - 1));
  }
}

TEST_F(ViewerLoop, ACloseRequestEndsTheProgram) {
  WriteMap("map/b003.map", PillarMap);
  headless::close_request(headless::AFTER_FRAMES, 2);
  EXPECT_EQ(RunViewer(), 0);
  EXPECT_EQ(headless::frames().size(), 2u);
}

TEST_F(ViewerLoop, QuadsAreDrawnByTheirFirstEntryWithTheirTextureScale) {
  ViewerStartUp();
  const Handle source = image_new(8, 4);
  const Handle image = image_copy(source, IMAGE_HARDWARE);
  array_redim(VisibleSet, 0, 12);
  for (int i = 1; i <= 12; ++i) {
    VisibleSet(i).ViewX = float(i);
    VisibleSet(i).Image = image;
    VisibleSet(i).TextureScale = 0;
  }
  VisibleSet(1).Image = 0;         // quad 1: skipped though its other entries hold an image
  VisibleSet(5).TextureScale = 2;  // quad 2: the texture twice along each side
  VisibleSet(10).Image = 0;        // quad 3: drawn, only entry 9 counts; scale 0 counts as 1
  DrawVisibleSet();
  frame_display();
  const auto& t = headless::frames().back().triangles;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].v[0][0], 5.0f);
  EXPECT_EQ(t[0].s[0][1], 8.0f);   // (0, h * s)
  EXPECT_EQ(t[0].s[1][0], 16.0f);  // (w * s, h * s)
  EXPECT_EQ(t[1].v[2][0], 8.0f);   // second triangle: entries j + 1 to j + 3
  EXPECT_EQ(t[1].s[2][0], 16.0f);
  EXPECT_EQ(t[1].s[2][1], 0.0f);
  EXPECT_EQ(t[2].v[0][0], 9.0f);  // the last quad of the set
  EXPECT_EQ(t[2].s[1][0], 8.0f);
  EXPECT_EQ(t[2].s[1][1], 4.0f);
  EXPECT_EQ(t[3].v[2][0], 12.0f);
}

}  // namespace
