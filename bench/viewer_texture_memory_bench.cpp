// Peak resident memory (VmHWM) of the viewer loading a map of eight 8192x8192 grey PNGs of
// about 80 KB each, in a fresh child process on the headless backend, beside a child that only
// starts; reported as peak_MB.
//   build/bench/viewer_texture_memory_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/flat_png.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace {

const char* const ChildVariable = "VIEWER_TEXTURE_MEMORY_BENCH_CHILD";

int ChildMain(const std::string& what, char* program) {
  char* argv[] = {program, nullptr};
  platform_start(1, argv, BACKEND_HEADLESS);
  headless::watchdog(1L << 40);
  int loaded = 0;
  if (what == "viewer") {
    screen_set(image_new(64, 64));
    ViewerReset();
    LoadWorld("eight.map");
    for (int c = 1; c <= array_ubound(CellTable); ++c)
      loaded += VertexTable(CellTable(c).FirstVertex).Image < -1;
    std::fprintf(stderr, "walls with a texture: %d of %d\n", loaded, array_ubound(CellTable));
  }
  std::printf("%ld\n", bench::PeakOfThisProcessKb());
  return 0;
}

void BM_PeakStartOnly(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "start");
}
void BM_PeakViewerEightGreyPngs(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "viewer");
}

}  // namespace

BENCHMARK(BM_PeakStartOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakViewerEightGreyPngs)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (const char* what = std::getenv(ChildVariable)) return ChildMain(what, argv[0]);
  platform_start(1, argv, BACKEND_HEADLESS);
  const std::string folder = bench::EnterTempFolder("viewer_texture_memory_bench");
  if (folder.empty()) return 1;
  const std::vector<uint8_t> png = bench::FlatPng();
  if (png.empty()) return 1;
  bench::WriteEightTextureMap("eight.map", png);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
