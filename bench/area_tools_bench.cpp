// The area tools on a 40 by 30 area of a 100 by 100 map, each beside a memcpy of the bytes
// that the grids it touches hold over the area; break and flip beside writing one PNG file
// of the size they write, which is what they spend their time on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

constexpr int kAreaW = 40, kAreaH = 30, kPictures = 12;

// A picture whose pixels all differ, so PNG compression has real work.
Handle NoisyImage(int w, int h, uint32_t seed) {
  const Handle image = image_new(w, h, 32);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < w * h; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p[i] = 0xFF000000u | (seed >> 8);
  }
  return image;
}

void MakeModel() {
  ModelClear();
  MapWidth = MapHeight = 100;
  ModelInit();
  array_redim(TextureList, 0, kPictures - 1);
  for (int i = 0; i < kPictures; ++i) TextureList(i) = {NoisyImage(64, 64, i + 1), ""};
  for (int y = 1; y <= kAreaH; ++y)
    for (int x = 1; x <= kAreaW; ++x) {
      WallGrid(x, y) = TextureList((x + 3 * y) % kPictures).Handle;
      FloorGrid(x, y) = TextureList((x * y) % kPictures).Handle;
      ObjectGrid(x, y) = x;
      WallHeightGrid(x, y) = {-2, 2, 1, 0};
    }
}

// Files, entries and images that an operation made: gone again, so every pass starts alike.
// The files a bench put there beforehand ("kept_...") stay.
void UndoNewTextures(int list_hi) {
  for (int i = list_hi + 1; i <= TextureList.hi; ++i) image_free(TextureList(i).Handle);
  array_redim_preserve(TextureList, list_hi);
  std::vector<std::filesystem::path> made;
  for (const auto& e : std::filesystem::directory_iterator("TEXTURES"))
    if (e.path().filename().string().rfind("kept_", 0) != 0) made.push_back(e.path());
  for (const auto& path : made) std::filesystem::remove(path);
}

// `count` files in the texture folder beforehand, as a user's folder holds them.
void KeepTextureFiles(int count) {
  for (int i = 0; i < count; ++i)
    std::ofstream("TEXTURES/kept_" + std::to_string(i) + ".png");
}

void BM_Memcpy(benchmark::State& state) {
  bench::MemcpyLoop(state, static_cast<size_t>(state.range(0)));
}

void BM_ClearArea(benchmark::State& state) {
  MakeModel();
  for (auto _ : state) ClearArea(1, 1, kAreaW, kAreaH);
}

void BM_CopyAndPasteArea(benchmark::State& state) {
  MakeModel();
  CopyInsertMode = 0;
  for (auto _ : state) {
    float x1 = 1, y1 = 1, x2 = kAreaW, y2 = kAreaH;
    CopyArea(x1, y1, x2, y2);
    PasteArea(kAreaW + 1, kAreaH + 1);
  }
}

void BM_FlipAreaTextures(benchmark::State& state) {
  MakeModel();
  const int list_hi = TextureList.hi;
  const Grid2<int32_t> walls = WallGrid;
  for (auto _ : state) {
    headless::key(headless::NOW, 0, 13);  // "Flip in X axis"
    FlipAreaTextures(1, 1, kAreaW, kAreaH);
    state.PauseTiming();
    UndoNewTextures(list_hi);
    WallGrid = walls;
    state.ResumeTiming();
  }
  state.counters["per_picture"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPictures,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Beside a texture folder that already holds range(0) files.
void BM_BreakTextureIntoArea(benchmark::State& state) {
  MakeModel();
  KeepTextureFiles(static_cast<int>(state.range(0)));
  const Handle texture = NoisyImage(256, 256, 99);
  CurrentTexture = static_cast<float>(texture);
  const int list_hi = TextureList.hi;
  for (auto _ : state) {
    BreakTextureIntoArea(1, 1, 10, 10);
    state.PauseTiming();
    UndoNewTextures(list_hi);
    state.ResumeTiming();
  }
  std::filesystem::remove_all("TEXTURES");
  std::filesystem::create_directory("TEXTURES");
  state.counters["per_tile"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 100,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One PNG file of side by side pixels, as break (26 by 26 tiles) and flip (64 by 64
// pictures) write them, named as they name theirs (the folder in another letter case).
void BM_SavePng(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const Handle image = NoisyImage(side, side, 7);
  const std::string name = dir_current() + "\\textures\\one.PNG";
  for (auto _ : state) {
    if (image_save(name, image, 0, 0, side - 1, side - 1) != -1)
      state.SkipWithError("not written");
    state.PauseTiming();
    std::filesystem::remove("TEXTURES/one.PNG");
    state.ResumeTiming();
  }
  image_free(image);
}

// The bytes the grids hold over the area: clear and paste touch five cell grids of 4 bytes
// and three height grids of 12; flip the active layer and the kind grid.
BENCHMARK(BM_Memcpy)->Arg(kAreaW * kAreaH * (5 * 4 + 3 * 12))->Arg(kAreaW * kAreaH * 2 * 4);
BENCHMARK(BM_ClearArea);
BENCHMARK(BM_CopyAndPasteArea);
BENCHMARK(BM_FlipAreaTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakTextureIntoArea)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng)->Arg(26)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  const std::string folder = bench::EnterTempFolder("area_tools_bench");
  if (folder.empty()) return 1;
  std::filesystem::create_directory("TEXTURES");
  headless::watchdog(1L << 40);
  headless::frames_kept(1);
  screen_set(image_new(bench::FrameW, bench::FrameH));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
