// Maps with many tiny textures: Load Map into an empty folder writes one new file per texture
// into the texture folder, so the price of a name the folder does not hold yet must not grow
// with the folder. Beside it, that price alone in folders of different sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string root;  // the bench's private folder

// "<root>/many<count>.MAP": `count` textures of their own, each painted on one cell.
std::string MakeMap(int count) {
  const std::string path = root + "/many" + std::to_string(count) + ".MAP";
  if (fs::exists(path)) return path;
  std::vector<MapTextureData> textures(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "tile_%05d.bmp", i);
    textures[static_cast<size_t>(i)].Name = name;
    // A 1 by 1 BMP: the smallest picture a map is likely to carry.
    const std::string bytes = bench::SmallBmp(i, 1, 1);
    textures[static_cast<size_t>(i)].Bytes.assign(bytes.begin(), bytes.end());
  }
  const int32_t w = 100, h = (count + w - 1) / w;
  std::vector<int32_t> wall(static_cast<size_t>(w * h), MAP_EMPTY_CELL);
  std::vector<int32_t> empty(wall.size(), MAP_EMPTY_CELL);
  for (int i = 0; i < count; ++i) wall[static_cast<size_t>(i)] = i + 1;
  if (!MapFileWrite(path, textures, count, w, h, wall.data(), empty.data(), empty.data()))
    return "";
  return path;
}

// A fresh empty folder made current, so the texture folder starts empty each pass.
void EnterEmptyFolder(int pass) {
  fs::current_path(root);
  const std::string folder = root + "/pass" + std::to_string(pass);
  fs::remove_all(folder);
  fs::create_directory(folder);
  fs::current_path(folder);
}

// Removes the folder EnterEmptyFolder made for `pass`.
void LeaveFolder(int pass) {
  fs::current_path(root);
  fs::remove_all(root + "/pass" + std::to_string(pass));
}

// A fresh folder made current whose texture folder holds `count` files of other names.
void EnterFolderOfOldTextures(int count) {
  EnterEmptyFolder(-1);
  fs::create_directory("TEXTURES");
  for (int i = 0; i < count; ++i) std::ofstream("TEXTURES/old_" + std::to_string(i) + ".bmp");
}

void BM_LoadMapManyTextures(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string map = MakeMap(count);
  if (map.empty()) state.SkipWithError("map not written");
  int pass = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearTextureList();
    EnterEmptyFolder(pass);
    state.ResumeTiming();
    LoadMap(map);
    state.PauseTiming();
    if (TextureList.count() != count || !fs::exists("TEXTURES/tile_00000.bmp"))
      state.SkipWithError("load failed");
    LeaveFolder(pass++);
    state.ResumeTiming();
  }
  state.counters["per_texture"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One name that the folder does not hold, looked up in a folder of `range(0)` files and then
// made, as Load Map does for each texture; removed again outside the timing.
void BM_NewNameInFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  EnterFolderOfOldTextures(count);
  int k = 0;
  for (auto _ : state) {
    const std::string name = "TEXTURES\\New_" + std::to_string(k++) + ".BMP";
    const int f = file_number_next();
    file_open(name, FILE_OUTPUT, f);
    file_close(f);
    state.PauseTiming();
    fs::remove("TEXTURES/New_" + std::to_string(k - 1) + ".BMP");
    state.ResumeTiming();
  }
  LeaveFolder(-1);
}

// The look-up alone: a name of no file, in a folder of `range(0)` files.
void BM_MissingNameInFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  EnterFolderOfOldTextures(count);
  int k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(path_resolve("TEXTURES\\Missing_" + std::to_string(k++) + ".BMP"));
  LeaveFolder(-1);
}

BENCHMARK(BM_LoadMapManyTextures)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewNameInFolder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissingNameInFolder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  root = bench::EnterTempFolder("texture_folder_bench");
  if (root.empty()) return 1;
  headless::watchdog(1L << 40);
  screen_set(image_new(bench::FrameW, bench::FrameH));
  ModelClear();
  MapWidth = MapHeight = 100;
  ModelInit();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(root);
  return 0;
}
