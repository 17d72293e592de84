// The two viewer programs of the runnable folder on a private X display (Xvfb): what a person
// sees (textured walls over the bar), the Up arrow walking, Esc ending, and each program's
// own default map.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 1024, Height = 768;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

pid_t xvfb = -1;
std::string display;
std::string work;  // screenshots go here

// Starts a program with the test display; its output is thrown away.
pid_t Spawn(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The exit code, or -1 when the program had to be ended after `seconds`.
int WaitExit(pid_t pid, double seconds) {
  const double end = Now() + seconds;
  int status = 0;
  while (Now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    Pause(0.05);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

int RunTool(const std::vector<std::string>& args) { return WaitExit(Spawn(args), 30); }

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned at(int x, int y) const {
    const size_t i = (size_t(y) * width + x) * 3;
    return unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2];
  }
};

// The whole screen through ImageMagick, read back from a binary PPM.
Shot Screenshot() {
  const std::string file = work + "/shot.ppm";
  Shot s;
  if (RunTool({"import", "-window", "root", "-depth", "8", "ppm:" + file}) != 0) return s;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> s.width >> s.height >> max;
  in.get();
  if (magic != "P6" || max != 255) return Shot{};
  s.rgb.resize(size_t(s.width) * s.height * 3);
  in.read(reinterpret_cast<char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
  return in ? s : Shot{};
}

bool BarShown(const Shot& s) {
  if (s.width != Width || s.height != Height) return false;
  for (int y = Height - 100; y < Height; y += 9)
    for (int x = 0; x < Width; x += 31)
      if (s.at(x, y) != 0x323200) return false;
  return s.at(Width - 1, Height - 1) == 0x323200 && s.at(0, Height - 100) == 0x323200;
}

int ColoursAboveBar(const Shot& s) {
  std::set<unsigned> colours;
  for (int y = 0; y < Height - 100; y += 2)
    for (int x = 0; x < Width; x += 2) colours.insert(s.at(x, y));
  return int(colours.size());
}

// Pixels above the bar that differ between two pictures.
int Differing(const Shot& a, const Shot& b) {
  int n = 0;
  for (int y = 0; y < Height - 100; y += 2)
    for (int x = 0; x < Width; x += 2) n += a.at(x, y) != b.at(x, y);
  return n;
}

constexpr int Sampled = (Width / 2) * ((Height - 100) / 2);

bool Textured(const Shot& s) { return BarShown(s) && ColoursAboveBar(s) > 200; }

template <class Pred>
Shot ScreenshotUntil(Pred pred, double seconds) {
  const double end = Now() + seconds;
  Shot s = Screenshot();
  while (!pred(s) && Now() < end) {
    Pause(0.2);
    s = Screenshot();
  }
  return s;
}

std::string Program(const std::string& name) { return std::string(RUN_DIR) + "/" + name; }

class ViewerOnDisplay : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/viewer_e2e_XXXXXX";
    if (mkdtemp(pattern)) work = pattern;
    if (!Exists("/usr/bin/Xvfb")) return;
    for (int n = 80; n < 160 && xvfb < 0; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (Exists(socket) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      display = ":" + std::to_string(n);
      const pid_t pid = Spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
      const double end = Now() + 10;
      while (Now() < end && !Exists(socket) && waitpid(pid, nullptr, WNOHANG) == 0) Pause(0.05);
      if (Exists(socket)) {
        xvfb = pid;
      } else {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  static void TearDownTestSuite() {
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
      xvfb = -1;
    }
    if (!work.empty()) std::system(("rm -rf '" + work + "'").c_str());
  }
  void SetUp() override {
    if (xvfb < 0) GTEST_SKIP() << "no Xvfb display could be started";
  }

  // Starts a program and waits for its textured picture; ends it with Esc, checking the code.
  static Shot PictureOf(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args);
    const Shot shot = ScreenshotUntil(Textured, 30);
    RunTool({"xdotool", "key", "Escape"});
    EXPECT_EQ(WaitExit(pid, 15), 0) << args[0];
    return shot;
  }
};

TEST_F(ViewerOnDisplay, ViewerShowsTexturedWallsWalksOnUpAndEndsOnEsc) {
  const pid_t pid = Spawn({Program("viewer")});
  const Shot first = ScreenshotUntil(Textured, 30);
  ASSERT_TRUE(BarShown(first)) << "the bar (50, 50, 0) over the bottom 100 rows";
  EXPECT_GT(ColoursAboveBar(first), 200) << "textured walls above the bar";
  EXPECT_NE(first.at(Width / 2, Height - 101), 0x323200u) << "the bar is exactly 100 rows";

  EXPECT_EQ(RunTool({"xdotool", "key", "Up"}), 0);
  const Shot walked = ScreenshotUntil([&](const Shot& s) { return Differing(first, s) > Sampled / 10; }, 15);
  EXPECT_GT(Differing(first, walked), Sampled / 10) << "the Up arrow changes the picture";
  EXPECT_TRUE(BarShown(walked));

  EXPECT_EQ(RunTool({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(WaitExit(pid, 15), 0);
}

TEST_F(ViewerOnDisplay, EachProgramOpensItsOwnMapAndTheCommandLineNamesOne) {
  const Shot b003 = PictureOf({Program("viewer")});
  const Shot demo = PictureOf({Program("viewer-demo")});
  const Shot named = PictureOf({Program("viewer"), "demo000"});
  ASSERT_TRUE(Textured(b003) && Textured(demo) && Textured(named));
  EXPECT_GT(Differing(b003, demo), Sampled / 4) << "viewer-demo shows another map";
  EXPECT_LT(Differing(demo, named), Sampled / 100) << "\"viewer demo000\" shows demo000.map";
}

}  // namespace
