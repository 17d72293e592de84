// The editor's main loop on the headless backend, beside a memcpy of one 1024x768 frame in
// the same run as the yardstick:
//   main_loop_pass: without the map screen: the toolbar drawn and hit-tested, the frame
//     handed over (frame_display) and kept in FramePage;
//   whole_pass: one whole MainLoopPass after a real start-up with the default settings (the
//     grid shown in opaque white), over a 100 by 100 map with every cell painted in all
//     three layers, in layers mode 0 (textures) and 4 (squares);
//   at_rest: the same pass with nothing changing, the pointer resting over the map and its
//     comment shown, on the empty start map (side 0) and on a 999 by 999 map with every
//     cell painted in all three layers.
//   build/bench/editor_loop_bench --benchmark_repetitions=4
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>

#include "bench/bench_support.h"
#include "editor/model/model.h"
#include "editor/shell/editor_main.h"
#include "editor/shell/toolbar.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

constexpr int W = bench::FrameW, H = bench::FrameH;

std::filesystem::path RunnableFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "bin";
}

// The pointer rests over "Load Map": one button in its hover look, the rest normal or latched.
void PointerOverLoadMap() {
  headless::mouse(headless::NOW, 0, 790, 700, 0);
  while (mouse_poll() != 0) {
  }
}

// The model and the button faces as start-up leaves them, with the caption font taken from
// the runnable folder beside the bench folder; nothing is written there.
void EditorReady() {
  headless::reset();
  headless::watchdog(LONG_MAX);
  headless::frames_kept(1);
  ModelClear();
  MapWidth = MapHeight = 100;
  ModelInit();
  screen_set(image_new(W, H));
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(RunnableFolder());
  BuildButtonImages();
  std::filesystem::current_path(here);
  PointerOverLoadMap();
}

void main_loop_pass(benchmark::State& state) {
  EditorReady();
  float clicked = 0;
  for (auto _ : state) {
    clicked += ToolbarHitTest();
    frame_display();
    page_copy(display_get(), FramePage);
  }
  benchmark::DoNotOptimize(clicked);
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

// The editor started in a new temporary folder holding the runnable folder's icons and
// caption font; "" (the bench skipped) when no folder could be made.
std::string StartedInTempFolder(benchmark::State& state, size_t frames_kept) {
  const std::string folder = bench::EnterTempFolder("editor_loop_bench");
  if (folder.empty()) {
    state.SkipWithError("no temporary folder");
    return folder;
  }
  headless::reset();
  headless::watchdog(LONG_MAX);
  headless::frames_kept(frames_kept);
  std::filesystem::copy(RunnableFolder() / "ico", "ico");
  std::filesystem::copy_file(RunnableFolder() / "arial.ttf", "arial.ttf");
  EditorStartUp();
  return folder;
}

void whole_pass(benchmark::State& state) {
  const std::string folder = StartedInTempFolder(state, 1);
  if (folder.empty()) return;
  bench::PaintEveryCell(3);
  LayersMode = static_cast<int16_t>(state.range(0));
  PointerOverLoadMap();
  for (auto _ : state) MainLoopPass();
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
  bench::LeaveTempFolder(folder);
}

void at_rest(benchmark::State& state) {
  // No frame's pixels kept: what the test backend does with a frame is not the editor's cost.
  const std::string folder = StartedInTempFolder(state, 0);
  if (folder.empty()) return;
  if (state.range(0) > 0) {
    MapWidth = MapHeight = static_cast<float>(state.range(0));
    ModelInit();
    bench::PaintEveryCell(3);
  }
  headless::mouse(headless::NOW, 0, 400, 300, 0);
  // Long enough for the comment box's delay: the passes timed are all alike.
  for (int i = 0; i < 100; ++i) MainLoopPass();
  for (auto _ : state) MainLoopPass();
  bench::LeaveTempFolder(folder);
}

void frame_memcpy(benchmark::State& state) { bench::FrameMemcpy(state); }

}  // namespace

BENCHMARK(main_loop_pass)->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_pass)->ArgName("mode")->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(at_rest)->ArgName("side")->Arg(0)->Arg(999)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_memcpy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
