// The editor's Load Map of maps of large textures, as a user meets it on the map screen: the
// 12 by 12 map of 80 textures of 2048x2048 (1.3 GB of pixels), each a PNG of one colour of its
// own, and the 675 KB map of eight grey 8192x8192 PNGs (2 GB of pixels), so that a cell drawn
// with its texture is told by its colour. Each map is loaded in a fresh child
// process on the headless backend, which then draws the map screen and every palette window;
// the benchmark reports the child's peak resident memory (peak_MB), the cells painted and
// those drawn with their texture's colour, the palette entries and those whose picture shows,
// and the boxes raised. goal_MB is a quarter of the machine's memory plus 0.5 GB.
//   build/bench/editor_large_maps_bench
// Each map is measured with the image budget the store chooses for this machine.
// The maps alone, for trying them in the editor and the viewer:
//   build/bench/editor_large_maps_bench --maps-into FOLDER
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/flat_png.h"
#include "editor/canvas/map_screen.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

const char* const ChildVariable = "EDITOR_LARGE_MAPS_BENCH_CHILD";

struct LargeMap {
  const char* file;
  int textures, side, width, height;
  bool grey;  // every texture the same grey PNG, as small as a file can be
};
constexpr LargeMap kEighty{"eighty.map", 80, 2048, 12, 12, false};
constexpr LargeMap kEight{"eight.map", bench::GreyTextureCount, bench::GreySide, 4, 2, true};

// Texture k's colour, one of its own for each of the 80.
Color TextureColor(int k) {
  return 0xFF000000u | (uint32_t(40 + 2 * k) << 16) | (uint32_t(200 - 2 * k) << 8) |
         uint32_t((k * 37) % 256);
}

Color TextureColor(const LargeMap& m, int k) { return m.grey ? 0xFF808080u : TextureColor(k); }

// Each cell's wall names a texture, every texture at least once where there are as many cells.
void WriteLargeMap(const LargeMap& m, const std::string& path) {
  if (m.grey) {
    bench::WriteEightTextureMap(path, bench::FlatPng());
    return;
  }
  std::vector<MapTextureData> textures;
  for (int k = 0; k < m.textures; ++k) {
    const Color c = TextureColor(k);
    textures.push_back({"t" + std::to_string(k) + ".png",
                        bench::FlatPng(3, m.side, {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)})});
  }
  const int cells = m.width * m.height;
  std::vector<int32_t> wall, empty(size_t(cells), -1);
  for (int k = 0; k < cells; ++k) wall.push_back(k % m.textures + 1);
  MapFileWrite(path, textures, 0, m.width, m.height, wall.data(), empty.data(), empty.data());
}

int64_t MachineBytes() { return int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE); }

// What the map screen shows of the loaded map: painted cells drawn in their texture's colour,
// and palette entries whose picture shows, window by window.
struct Shown {
  int cells = 0, cells_drawn = 0, entries = 0, pictures = 0;
};

Shown LookAtTheMapScreen(const LargeMap& m) {
  Shown s;
  MapScreen();
  for (int r = 1; r <= m.height; ++r)
    for (int c = 1; c <= m.width; ++c) {
      const int32_t value = WallGrid(c, r);
      if (value == 0) continue;
      ++s.cells;
      const int k = ((r - 1) * m.width + (c - 1)) % m.textures;
      s.cells_drawn += pixel_get(display_get(), 23 + 25 * (c - 1) + 12, 18 + 25 * (r - 1) + 12) ==
                       TextureColor(m, k);
    }
  s.entries = TextureList.count();
  for (int first = 0; first <= TextureList.hi; first += 7) {
    // The window as the palette's keys leave it, the entry chosen its first.
    PaletteFirst = PaletteSelected = static_cast<int16_t>(first);
    PaletteLast = static_cast<int16_t>(std::min(first + 6, int(TextureList.hi)));
    MapScreen();
    int slot = 0;
    for (int i = PaletteFirst; i <= PaletteLast; ++i) {
      if (TextureList(i).Handle >= -1) continue;  // skipped, and takes no room
      s.pictures += pixel_get(display_get(), 975, 95 + 70 * slot + 25) == TextureColor(m, i);
      ++slot;
    }
  }
  return s;
}

int ChildLoad(const std::string& what) {
  const LargeMap& m = what.rfind("eighty", 0) == 0 ? kEighty : kEight;
  screen_set(image_new(bench::FrameW, bench::FrameH));
  ModelClear();
  MapWidth = MapHeight = 10;
  ModelInit();
  LoadMap(std::string("MAP/") + m.file);
  const Shown s = LookAtTheMapScreen(m);
  std::printf("%ld %d %d %d %d %zu\n", bench::PeakOfThisProcessKb(), s.cells, s.cells_drawn,
              s.entries, s.pictures, headless::boxes().size());
  for (const headless::Box& box : headless::boxes())
    std::fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.c_str());
  return 0;
}

int ChildMain(const std::string& what, char* program) {
  char* argv[] = {program, nullptr};
  platform_start(1, argv, BACKEND_HEADLESS);
  headless::watchdog(1L << 40);
  return ChildLoad(what);
}

void BM_EditorLoadMap(benchmark::State& state, const char* what) {
  const std::string command =
      "env " + std::string(ChildVariable) + "=" + what + " /proc/" + std::to_string(getpid()) + "/exe";
  long peak_kb = -1;
  int cells = 0, drawn = 0, entries = 0, pictures = 0, boxes = 0;
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%ld %d %d %d %d %d", &peak_kb, &cells, &drawn, &entries,
                              &pictures, &boxes) != 6)
      peak_kb = -1;
    if (child && pclose(child) != 0) peak_kb = -1;
  }
  if (peak_kb < 0) state.SkipWithError("the child process did not report");
  state.counters["peak_MB"] = double(peak_kb) / 1024.0;
  state.counters["goal_MB"] = double(MachineBytes() / 4 + (int64_t(1) << 29)) / (1 << 20);
  state.counters["cells"] = cells;
  state.counters["cells_drawn"] = drawn;
  state.counters["entries"] = entries;
  state.counters["pictures"] = pictures;
  state.counters["boxes"] = boxes;
}

}  // namespace

BENCHMARK_CAPTURE(BM_EditorLoadMap, eighty_2048, "eighty")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_EditorLoadMap, eight_8192, "eight")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
  if (const char* what = std::getenv(ChildVariable)) return ChildMain(what, argv[0]);
  platform_start(1, argv, BACKEND_HEADLESS);
  if (argc == 3 && std::string(argv[1]) == "--maps-into") {
    std::filesystem::create_directories(argv[2]);
    for (const LargeMap* m : {&kEighty, &kEight})
      WriteLargeMap(*m, std::string(argv[2]) + "/" + m->file);
    return 0;
  }
  const std::string folder = bench::EnterTempFolder("editor_large_maps_bench");
  if (folder.empty()) return 1;
  std::filesystem::create_directory("MAP");
  for (const LargeMap* m : {&kEighty, &kEight}) {
    WriteLargeMap(*m, std::string("MAP/") + m->file);
    std::printf("%s: %ju bytes\n", m->file,
                std::uintmax_t(std::filesystem::file_size(std::string("MAP/") + m->file)));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
