// One map-screen frame on the headless backend with every shown cell painted, beside a
// memcpy of one 1024x768 frame measured in the same run.
//   mode 0, layers 3: all three layers textured in every cell (textures, tints of alpha 0)
//   mode 0, layers 1: a lone floor under the wall layer in every cell (texture, tint 50)
//   mode 4, layers 3: one opaque square per cell
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_support.h"
#include "editor/canvas/map_screen.h"
#include "editor/canvas/map_steps.h"
#include "editor/canvas/screen_picture.h"
#include "editor/model/model.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

constexpr int W = bench::FrameW, H = bench::FrameH;

void MakeModel(int layers) {
  ModelClear();
  MapWidth = 100;
  MapHeight = 100;
  ModelInit();
  ShowGrid = 1;
  GridColor = 0xFFFFFFFF;
  bench::PaintEveryCell(layers);
  Icons(1) = bench::Pattern(32, 32, 1);
  Icons(2) = bench::Pattern(32, 32, 2);
  Icons(3) = bench::Pattern(48, 48, 3);
  Icons(4) = bench::Pattern(48, 48, 4);
  Icons(6) = bench::Pattern(91, 70, 6);
  Icons(12) = bench::Pattern(70, 91, 12);
}

void BM_Memcpy1024x768(benchmark::State& state) { bench::FrameMemcpy(state); }
BENCHMARK(BM_Memcpy1024x768)->Unit(benchmark::kMicrosecond);

// With `kept`, the frames as the main loop draws them: nothing changes from one to the next,
// so after the first nothing is drawn.
void MapScreenFrames(benchmark::State& state, bool kept) {
  images_reset();
  screen_set(image_new(W, H));
  MakeModel(static_cast<int>(state.range(1)));
  LayersMode = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    if (kept) ScreenPassBegin();
    MapScreen();
    DrawFilmStrip();
    if (kept) ScreenPassShow();
    benchmark::ClobberMemory();
  }
}

void BM_MapScreen(benchmark::State& state) { MapScreenFrames(state, false); }
void BM_MapScreenAtRest(benchmark::State& state) { MapScreenFrames(state, true); }

BENCHMARK(BM_MapScreen)
    ->ArgNames({"mode", "layers"})
    ->Args({0, 3})
    ->Args({0, 1})
    ->Args({4, 3})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapScreenAtRest)
    ->ArgNames({"mode", "layers"})
    ->Args({0, 3})
    ->Args({0, 1})
    ->Args({4, 3})
    ->Unit(benchmark::kMicrosecond);

// The canvas grid alone, in an opaque and in a translucent colour.
void BM_GridLines(benchmark::State& state) {
  images_reset();
  screen_set(image_new(W, H));
  MakeModel(1);
  GridColor = static_cast<Color>(state.range(0));
  for (auto _ : state) {
    DrawGridLines();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GridLines)
    ->ArgName("colour")
    ->Arg(0xFFFFFFFF)
    ->Arg(0x80FFFFFF)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  headless::watchdog(1L << 40);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
