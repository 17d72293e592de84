// A pass at rest of each of the editor's modal loops on the headless backend: the loop opened
// over the started editor's screen, then run with nothing happening until a scripted key or
// click after 400 frames ends it. Left alone, a loop makes one such pass a second (the
// longest rest), so the time of a pass is its share of a core at rest, per second.
//   items_per_second: passes; opening and closing are spread over the 400 passes.
//   build/bench/loops_at_rest_bench --benchmark_repetitions=4
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>

#include "bench/bench_support.h"
#include "editor/canvas/area_tools.h"
#include "editor/model/model.h"
#include "editor/shell/editor_main.h"
#include "editor/shell/settings_dialogs.h"
#include "editor/widgets/widgets.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

constexpr int Passes = 400;

std::filesystem::path RunnableFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "bin";
}

std::string Started(benchmark::State& state) {
  const std::string folder = bench::EnterTempFolder("loops_at_rest_bench");
  if (folder.empty()) {
    state.SkipWithError("no temporary folder");
    return folder;
  }
  headless::reset();
  headless::watchdog(LONG_MAX);
  headless::frames_kept(0);
  std::filesystem::copy(RunnableFolder() / "ico", "ico");
  std::filesystem::copy_file(RunnableFolder() / "arial.ttf", "arial.ttf");
  EditorStartUp();
  MainLoopPass();
  headless::mouse(headless::NOW, 0, 100, 100, 0);  // off every button
  return folder;
}

void EscAfterPasses() { headless::key(headless::AFTER_FRAMES, Passes, 27); }

void PopupList() {
  Array1<std::string> items;
  array_redim(items, 1, 9);
  for (int i = 1; i <= 9; ++i) items(i) = "Delete all in this area " + std::to_string(i);
  PopupMenu(items, 300, 300);
}

void BlockHeights() {
  // Its Back, quickly clicked.
  headless::mouse(headless::AFTER_FRAMES, Passes, 440, 515, 1);
  headless::mouse(headless::AFTER_FRAMES, Passes, 440, 515, 0);
  BlockHeightSetupDialog(1, 1, 2, 2);
}

void Run(benchmark::State& state, void (*loop)(), bool esc) {
  const std::string folder = Started(state);
  if (folder.empty()) return;
  for (auto _ : state) {
    key_clear();  // the last run's Esc, which the list would take at once
    if (esc) EscAfterPasses();
    loop();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * Passes);
  bench::LeaveTempFolder(folder);
}

void popup_menu(benchmark::State& state) { Run(state, PopupList, true); }
void height_setup(benchmark::State& state) { Run(state, HeightSetupDialog, true); }
void grid_setup(benchmark::State& state) { Run(state, GridSetupDialog, true); }
void block_height_setup(benchmark::State& state) { Run(state, BlockHeights, false); }
void frame_memcpy(benchmark::State& state) { bench::FrameMemcpy(state); }

}  // namespace

BENCHMARK(popup_menu)->Unit(benchmark::kMillisecond);
BENCHMARK(height_setup)->Unit(benchmark::kMillisecond);
BENCHMARK(grid_setup)->Unit(benchmark::kMillisecond);
BENCHMARK(block_height_setup)->Unit(benchmark::kMillisecond);
BENCHMARK(frame_memcpy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
