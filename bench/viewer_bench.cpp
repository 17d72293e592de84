// The viewer's per-pass work (visible set, measure, turn) at one eye on a 50 by 50 and on a
// 999 by 999 map filled alike, and on the large map the reading of the world and the first
// pass's wall segments. Beside the reading: one memset of as many fresh bytes as the finished
// tables hold (what no loader can beat by much), and the peak resident memory of a viewer
// process that starts on the large map and runs its first passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "mapfile/mapfile.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace {

std::vector<uint8_t> SmallTexture() {
  const Handle image = image_new(16, 16);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < 256; ++i) p[i] = 0xFF000000u | uint32_t(i * 977);
  image_save("t.png", image, 0, 0, 15, 15);
  image_free(image);
  std::vector<uint8_t> bytes(std::filesystem::file_size("t.png"));
  const int f = file_number_next();
  file_open("t.png", FILE_BINARY, f);
  file_get(f, 1, bytes.data(), bytes.size());
  file_close(f);
  return bytes;
}

// Rooms of 5 by 5 cells with doorways, floors and ceilings over every open cell: the same
// pattern whatever the size.
void WriteRoomsMap(const std::string& path, int n, const std::vector<uint8_t>& texture) {
  std::vector<int32_t> wall(size_t(n) * n), floor(wall.size()), ceiling(wall.size());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool line = x % 6 == 0 || y % 6 == 0;
      const bool doorway = (x % 6 == 0 && y % 6 == 3) || (y % 6 == 0 && x % 6 == 3);
      const size_t i = size_t(y) * n + x;
      wall[i] = line && !doorway ? 1 : -1;
      floor[i] = wall[i] == 1 ? -1 : 1;
      ceiling[i] = floor[i];
    }
  MapFileWrite(path, {{"t.png", texture}}, 0, n, n, wall.data(), floor.data(), ceiling.data());
}

void LoadMapOfSize(int n) {
  ViewerReset();
  LoadWorld("rooms" + std::to_string(n) + ".map");
}

// The eye in the middle of the small map, looking along -Z, as the loop leaves it.
void PlaceEye() {
  EyeX = 25.5f, EyeZ = 25.5f, EyeY = 0;
  PosX = -EyeX, PosZ = -EyeZ;
  Yaw = 0.3f, Pitch = 0.1f, Roll = 0;
}

void BM_Pass(benchmark::State& state) {
  LoadMapOfSize(int(state.range(0)));
  PlaceEye();
  for (auto _ : state) {
    BuildVisibleSet();
    MeasureVisibleSet();
    TurnVisibleSet();
    benchmark::DoNotOptimize(VisibleSet.data.data());
  }
  state.counters["cells"] = double(array_ubound(CellTable));
  state.counters["vertices_turned"] = double(array_ubound(VisibleSet));
}

size_t TableBytes() {
  return size_t(array_ubound(CellTable) + 1) * sizeof(CellRecord) +
         size_t(array_ubound(VertexTable) + 1) * sizeof(VertexRecord);
}

void BM_LoadWorld999(benchmark::State& state) {
  for (auto _ : state) LoadMapOfSize(999);
  state.counters["cells"] = double(array_ubound(CellTable));
  state.counters["table_MB"] = double(TableBytes()) / 1e6;
}

// Fresh storage every time, as the loader gets it: the page faults of first touch count too.
void BM_MemsetTableBytes999(benchmark::State& state) {
  LoadMapOfSize(999);
  const size_t bytes = TableBytes();
  ViewerReset();
  for (auto _ : state) {
    char* p = new char[bytes];
    std::memset(p, 0x5A, bytes);
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
    delete[] p;
  }
  state.counters["table_MB"] = double(bytes) / 1e6;
}

// The peak resident memory (VmHWM) of a process that does what the viewer does up to its
// second pass, on the headless backend; the child reports it on its standard output.
const char* const PeakChildVariable = "VIEWER_BENCH_PEAK_CHILD";

int PeakChildMain(char* program) {
  char* argv[] = {program, const_cast<char*>("rooms999"), nullptr};
  platform_start(2, argv, BACKEND_HEADLESS);
  ViewerStartUp();
  ViewerPass(true);
  ViewerPass(false);
  std::printf("%ld\n", bench::PeakOfThisProcessKb());
  return array_ubound(CellTable) > 0 ? 0 : 1;
}

void BM_ViewerPeakMemory999(benchmark::State& state) {
  bench::MeasureChild(state, PeakChildVariable, "1");
}

void BM_BuildWallSegments999(benchmark::State& state) {
  LoadMapOfSize(999);
  for (auto _ : state) {
    array_redim(SegmentTable, 0, 0);
    BuildWallSegments(SegmentTable);
  }
  state.counters["segments"] = double(array_ubound(SegmentTable));
}

}  // namespace

BENCHMARK(BM_Pass)->Arg(50)->Arg(999)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadWorld999)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemsetTableBytes999)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewerPeakMemory999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildWallSegments999)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  if (std::getenv(PeakChildVariable)) return PeakChildMain(argv[0]);
  platform_start(1, argv, BACKEND_HEADLESS);
  const std::string folder = bench::EnterTempFolder("viewer_bench");
  if (folder.empty()) return 1;
  const std::vector<uint8_t> texture = SmallTexture();
  WriteRoomsMap("rooms50.map", 50, texture);
  WriteRoomsMap("rooms999.map", 999, texture);
  std::filesystem::create_directory("map");
  std::filesystem::copy_file("rooms999.map", "map/rooms999.map");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
