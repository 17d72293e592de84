// What "Done" of Grid Setup does to the map when the size changes: the six grids of cells and
// the three height grids grown from 500x500 to 999x999 and shrunk back, with every cell of
// the 500x500 map painted. Beside it, in the same run, a memcpy of the grids' bytes: the nine
// grids at 999x999 (what the growing writes) and at 500x500 (what the shrinking writes).
// Every grid is made anew, so the growing first touches memory the system has to hand out
// page by page; the memcpy writes memory it touched before.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>

#include "bench/bench_support.h"
#include "editor/model/grid_resize.h"
#include "editor/model/model.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

constexpr int Small = 500, Large = 999;

size_t Cells(int bound) { return static_cast<size_t>(bound + 1) * static_cast<size_t>(bound + 1); }
size_t GridBytes(int bound) {
  return Cells(bound) * (6 * sizeof(int32_t) + 3 * sizeof(HeightRecord));
}

void PaintedModel() {
  ModelClear();
  MapWidth = Small;
  MapHeight = Small;
  ModelInit();
  for (int y = 0; y <= Small; ++y)
    for (int x = 0; x <= Small; ++x) {
      const int32_t v = -2 - (x + y) % 7;
      for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                                &SoundGrid})
        (*g)(x, y) = v;
      for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
        (*g)(x, y) = {-2, 2, 1, 0};
    }
}

// The resizing steps of "Done", in their order.
void ApplySize(int bound) {
  for (Grid2<int32_t>* g : {&WallGrid, &CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid,
                            &SoundGrid})
    ResizeGrid(*g, bound, bound);
  ResizeHeightGrids();
}

void BM_MemcpyGridBytes(benchmark::State& state) {
  bench::MemcpyLoop(state, GridBytes(Large) + GridBytes(Small));
}
BENCHMARK(BM_MemcpyGridBytes)->Unit(benchmark::kMillisecond);

void BM_GridSetupDoneGrowAndShrink(benchmark::State& state) {
  PaintedModel();
  for (auto _ : state) {
    ApplySize(Large);
    ApplySize(Small);
    benchmark::ClobberMemory();
  }
  if (WallGrid(Small, Small) == 0 || array_ubound(FloorHeightGrid, 1) != Small)
    state.SkipWithError("the painted cells were not kept");
}
BENCHMARK(BM_GridSetupDoneGrowAndShrink)->Unit(benchmark::kMillisecond);

// The same once the allocator keeps the freed grids' memory for the next ones instead of
// handing it back to the system: what is left when no page is touched for the first time.
// Runs last, as it changes the allocator for the rest of the process.
void BM_GridSetupDoneGrowAndShrinkReusedMemory(benchmark::State& state) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  PaintedModel();
  ApplySize(Large);
  ApplySize(Small);
  for (auto _ : state) {
    ApplySize(Large);
    ApplySize(Small);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GridSetupDoneGrowAndShrinkReusedMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  headless::watchdog(1L << 40);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
