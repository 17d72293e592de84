// One frame of the file picker with a 999 by 999 map highlighted, on the headless backend,
// beside a memcpy of one 1024x768 frame in the same run as the yardstick.
//   build/bench/picker_bench --benchmark_repetitions=4
//       --benchmark_enable_random_interleaving=true
// picker_frame: the frame as the picker's loop draws it, the highlight unchanged.
// picker_frame_presented: the same with the frame handed over (frame_display).
// picker_new_highlight: the highlight moved to the map in every frame, so its picture is
// made anew each time, as a frame that made it every time would cost.
// picker_open_10000, picker_frame_10000: the texture picker over a folder of 10,000 files:
// opening (listing, groups, backdrop) and one frame after it.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/bench_support.h"
#include "editor/model/icon_loader.h"
#include "editor/model/model.h"
#include "editor/shell/file_picker.h"
#include "mapfile/mapfile.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

constexpr int W = bench::FrameW, H = bench::FrameH, Side = 999;

// The map folder of a fresh program folder: the big map first, then a few small ones.
void MakeMaps() {
  std::filesystem::create_directory("MAP");
  const std::string bmp = bench::SmallBmp(0);
  std::vector<MapTextureData> textures(3);
  for (int i = 0; i < 3; ++i)
    textures[size_t(i)] = {"t" + std::to_string(i) + ".bmp", {bmp.begin(), bmp.end()}};
  std::vector<int32_t> wall(size_t(Side) * Side), floor(wall.size()), ceiling(wall.size());
  for (size_t k = 0; k < wall.size(); ++k) {
    wall[k] = k % 3 == 0 ? 1 : -1;
    floor[k] = int32_t(k % 3) + 1;
    ceiling[k] = k % 2 ? 2 : -1;
  }
  MapFileWrite("MAP/a_big.map", textures, 0, Side, Side, wall.data(), floor.data(),
               ceiling.data());
  for (int i = 0; i < 5; ++i)
    MapFileWrite("MAP/small" + std::to_string(i) + ".map", textures, 0, 1, 1, wall.data(),
                 floor.data(), ceiling.data());
}

void MakeTextures() {
  std::filesystem::create_directory("TEXTURES");
  char name[32];
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(name, sizeof name, "TEXTURES/f%05d.%s", i, i % 2 ? "png" : "jpg");
    std::ofstream(name, std::ios::binary) << "x";
  }
}

void LoadIcons() {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path() / ".." / "bin");
  Icons(7) = LOADICO("ico/invalid.ico", 7);
  Icons(8) = LOADICO("ico/ko.ico", 1);
  Icons(9) = LOADICO("ico/oke.ico", 1);
  Icons(10) = LOADICO("ico/sup.ico", 7);
  Icons(11) = LOADICO("ico/sdn.ico", 7);
  std::filesystem::current_path(here);
}

PickerState picker;

void PickerReady() {
  PickerClose(picker);
  if (!PickerOpen(picker, "MAP")) std::abort();
  PickerFrame(picker);  // the picture of the highlighted map is made here
  if (picker.PreviewImage >= -1) std::abort();
}

void picker_frame(benchmark::State& state) {
  PickerReady();
  for (auto _ : state) benchmark::DoNotOptimize(PickerFrame(picker));
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void picker_frame_presented(benchmark::State& state) {
  PickerReady();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PickerFrame(picker));
    frame_display();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void picker_new_highlight(benchmark::State& state) {
  PickerReady();
  for (auto _ : state) {
    picker.PreviewIndex = -1;
    benchmark::DoNotOptimize(PickerFrame(picker));
  }
}

void picker_open_10000(benchmark::State& state) {
  PickerState textures;
  for (auto _ : state) {
    PickerOpen(textures, "JPGBMPGIFPNG");
    if (textures.PickList.count() != 10000) state.SkipWithError("listing");
  }
  PickerClose(textures);
}

void picker_frame_10000(benchmark::State& state) {
  PickerState textures;
  PickerOpen(textures, "JPGBMPGIFPNG");
  PickerFrame(textures);
  for (auto _ : state) benchmark::DoNotOptimize(PickerFrame(textures));
  PickerClose(textures);
}

void frame_memcpy(benchmark::State& state) { bench::FrameMemcpy(state); }

}  // namespace

BENCHMARK(picker_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(picker_frame_presented)->Unit(benchmark::kMicrosecond);
BENCHMARK(picker_new_highlight)->Unit(benchmark::kMillisecond);
BENCHMARK(picker_open_10000)->Unit(benchmark::kMillisecond);
BENCHMARK(picker_frame_10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_memcpy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  headless::watchdog(LONG_MAX);
  headless::frames_kept(1);
  const std::string folder = bench::EnterTempFolder("picker_bench");
  if (folder.empty()) return 1;
  ModelClear();
  MapWidth = MapHeight = 10;
  ModelInit();
  screen_set(image_new(W, H));
  LoadIcons();
  MakeMaps();
  MakeTextures();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PickerClose(picker);
  bench::LeaveTempFolder(folder);
  return 0;
}
