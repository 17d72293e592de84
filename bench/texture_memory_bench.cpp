// Peak resident memory (VmHWM) of what a received picture can make the editor and the viewer
// hold: a map of eight 8192x8192 grey PNGs of about 80 KB each through the editor's Load Map
// and through the viewer, and one such PNG highlighted in the Add Texture picker, then added;
// beside them, one such picture loaded alone, grey and also RGB and RGBA (each 256 MB as
// 32-bit pixels), for the peak of decoding one. Each is measured in a fresh child process on
// the headless backend, beside a child that only starts, and reported as peak_MB.
//   build/bench/texture_memory_bench
// The viewer on that map in its real window, where OpenGL holds each texture drawn beside the
// image's own pixels, needs an X display and is skipped without one:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/texture_memory_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/flat_png.h"
#include "editor/shell/file_picker.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "editor/shell/toolbar_dispatch.h"
#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace {

const char* const ChildVariable = "TEXTURE_MEMORY_BENCH_CHILD";

int ChildLoadMap() {
  screen_set(image_new(64, 64));
  LoadMap("MAP/eight.map");
  int loaded = 0;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) loaded += TextureList(i).Handle < -1;
  std::fprintf(stderr, "textures loaded: %d of %d\n", loaded, TextureList.count());
  return loaded > 0 ? 0 : 1;
}

int ChildHighlight() {
  screen_set(image_new(bench::FrameW, bench::FrameH));
  PickerState picker;
  if (!PickerOpen(picker, "JPGBMPGIFPNG")) return 1;
  PickerFrame(picker);  // the highlighted texture's preview is made here
  const bool shown = picker.PreviewImage < -1;
  PickerClose(picker);
  return shown ? 0 : 1;
}

// Highlighting the picture, then Ok and the texture added to the list, as Add Texture does.
int ChildAdd() {
  screen_set(image_new(bench::FrameW, bench::FrameH));
  PickerState picker;
  if (!PickerOpen(picker, "JPGBMPGIFPNG")) return 1;
  PickerFrame(picker);
  headless::key(headless::NOW, 0, '\r');
  const bool chosen = PickerFrame(picker);
  PickerClose(picker);
  if (!chosen || picker.Result.empty()) return 1;
  AddTextureFile(picker.Result);
  return TextureList(TextureList.hi).Handle < -1 ? 0 : 1;
}

int ChildLoadOne(const std::string& name) {
  const Handle image = image_load(name);
  return image < -1 ? 0 : 1;
}

// The viewer reading the same map: its textures are written to its own folder, not TEXTURES.
int ChildViewer() {
  screen_set(image_new(64, 64));
  ViewerReset();
  LoadWorld("MAP/eight.map");
  int loaded = 0;
  for (int c = 1; c <= array_ubound(CellTable); ++c)
    loaded += VertexTable(CellTable(c).FirstVertex).Image < -1;
  std::fprintf(stderr, "walls with a texture: %d of %d\n", loaded, array_ubound(CellTable));
  return 0;
}

int boxes_answered = 0;

// The viewer in its window as a user meets it: each texture that does not load is one box,
// answered Yes; then it turns once around, and one last frame draws every texture it holds.
int ChildViewerWindow() {
  backend().error_box = [](const std::string&, const std::string&) {
    ++boxes_answered;
    return true;
  };
  DefaultMapPath = "MAP/eight.map";
  ViewerStartUp();
  constexpr int Passes = 32;
  for (int pass = 0; pass < Passes; ++pass) {
    Yaw = 6.2831855f * float(pass) / Passes;
    ViewerPass(pass == 0);
  }
  int loaded = 0;
  for (int c = 1; c <= array_ubound(CellTable); ++c) {
    const Handle image = VertexTable(CellTable(c).FirstVertex).Image;
    if (image >= -1) continue;
    ++loaded;
    triangle_map_3d(image, 0, 0, 1, 0, 0, 1, -1, -1, -2, 1, -1, -2, 0, 1, -2);
  }
  frame_display();
  std::fprintf(stderr, "walls with a texture: %d of %d, boxes answered: %d\n", loaded,
               array_ubound(CellTable), boxes_answered);
  return loaded > 0 && loaded + boxes_answered == array_ubound(CellTable) ? 0 : 1;
}

int ChildMain(const std::string& what, char* program) {
  char* argv[] = {program, nullptr};
  const bool window = what == "viewer-window";
  platform_start(1, argv, window ? BACKEND_WINDOW : BACKEND_HEADLESS);
  if (window) {
    const int result = ChildViewerWindow();
    std::printf("%ld\n", bench::PeakOfThisProcessKb());
    std::fflush(stdout);
    return result;
  }
  headless::watchdog(1L << 40);
  int result = 0;
  if (what == "loadmap") result = ChildLoadMap();
  if (what == "highlight") result = ChildHighlight();
  if (what == "add") result = ChildAdd();
  if (what == "viewer") result = ChildViewer();
  if (what.rfind("one:", 0) == 0) result = ChildLoadOne(what.substr(4));
  std::printf("%ld\n", bench::PeakOfThisProcessKb());
  return result;
}

void BM_PeakStartOnly(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "start");
}
void BM_PeakPickerAddGreyPng(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "add");
}
void BM_PeakLoadOne(benchmark::State& state, const char* name) {
  bench::MeasureChild(state, ChildVariable, std::string("one:") + name);
}
void BM_PeakLoadMapEightGreyPngs(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "loadmap");
}
void BM_PeakPickerHighlightGreyPng(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "highlight");
}
void BM_PeakViewerEightGreyPngs(benchmark::State& state) {
  bench::MeasureChild(state, ChildVariable, "viewer");
}
void BM_PeakViewerWindowEightGreyPngs(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return;
  }
  bench::MeasureChild(state, ChildVariable, "viewer-window");
}

}  // namespace

BENCHMARK(BM_PeakStartOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakLoadOne, grey, "TEXTURES/grey.png")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakLoadOne, rgb, "rgb.png")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakLoadOne, rgba, "rgba.png")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakLoadMapEightGreyPngs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakPickerHighlightGreyPng)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakPickerAddGreyPng)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakViewerEightGreyPngs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakViewerWindowEightGreyPngs)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (const char* what = std::getenv(ChildVariable)) return ChildMain(what, argv[0]);
  platform_start(1, argv, BACKEND_HEADLESS);
  const std::string folder = bench::EnterTempFolder("texture_memory_bench");
  if (folder.empty()) return 1;
  const std::vector<uint8_t> png = bench::FlatPng();
  if (png.empty()) return 1;
  std::filesystem::create_directory("MAP");
  std::filesystem::create_directory("TEXTURES");
  bench::WriteBytes("TEXTURES/grey.png", png);
  bench::WriteBytes("rgb.png", bench::FlatPng(3));
  bench::WriteBytes("rgba.png", bench::FlatPng(4));
  bench::WriteEightTextureMap("MAP/eight.map", png);
  std::printf("grey PNG: %zu bytes, map: %ju bytes\n", png.size(),
              std::uintmax_t(std::filesystem::file_size("MAP/eight.map")));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
