// Saving and loading a 999 by 999 map with 20 small textures, each beside a plain write and
// a plain read of a file of the same size through the same platform file layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// Size in bytes of MAP/first.MAP, set in main after the first save and zero before it; every
// benchmark reports its bytes as iterations times this value, so the map benchmarks and the plain
// write and read compare over the same amount.
int64_t map_size = 0;

void MakeModel() {
  ModelClear();
  MapWidth = MapHeight = 999;
  ModelInit();
  std::filesystem::create_directory("TEXTURES");
  // Bounds 0 to 19 give the 20 entries that the loop fills. Each entry pairs the loaded handle
  // with a backslash name, while the file itself is written through a forward-slash path.
  array_redim(TextureList, 0, 19);
  for (int i = 0; i < 20; ++i) {
    std::string name = "t" + std::to_string(i) + ".bmp";
    std::ofstream("TEXTURES/" + name, std::ios::binary) << bench::SmallBmp(i);
    TextureList(i) = {image_load("TEXTURES/" + name), "TEXTURES\\" + name};
  }
  for (int y = 1; y <= 999; ++y)
    for (int x = 1; x <= 999; ++x) {
      // Walls go only where x + y is a multiple of 3. For example, (1, 2) gets TextureList(9),
      // since (7 + 2) % 20 is 9, and (1, 1) gets 0, which BM_LoadMap checks after each load.
      // Ceilings go only on odd rows.
      WallGrid(x, y) = (x + y) % 3 == 0 ? TextureList((x * 7 + y) % 20).Handle : 0;
      FloorGrid(x, y) = TextureList((x + y * 3) % 20).Handle;
      CeilingGrid(x, y) = y % 2 ? TextureList(x % 20).Handle : 0;
    }
}

void BM_SaveMap(benchmark::State& state) {
  for (auto _ : state) {
    // Removing the previous pass's file is kept out of the timing.
    state.PauseTiming();
    std::filesystem::remove("MAP/bench.MAP");  // a save never replaces a map
    state.ResumeTiming();
    std::string name = "bench.MAP";
    if (!SaveMap(name)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * map_size);
}

void BM_PlainWrite(benchmark::State& state) {
  std::vector<uint8_t> bytes(static_cast<size_t>(map_size), 7);
  for (auto _ : state) {
    // Both opens are timed: an output-mode open and close, then a binary open that writes map_size
    // bytes of 7. A pass therefore costs two opens and one write.
    int f = file_number_next();
    file_open("MAP/plain.bin", FILE_OUTPUT, f);
    file_close(f);
    file_open("MAP/plain.bin", FILE_BINARY, f);
    file_put(f, bytes.data(), bytes.size());
    file_close(f);
  }
  state.SetBytesProcessed(state.iterations() * map_size);
}

void BM_LoadMap(benchmark::State& state) {
  for (auto _ : state) {
    // The map saved before the benchmarks run, so this one can also run on its own.
    WallGrid(1, 1) = 1;
    // WallGrid(1, 1) was set to 1 just before this load, so a load that leaves the grid untouched
    // fails the check; first.MAP holds 0 there and 20 textures.
    LoadMap("MAP/first.MAP");
    if (TextureList.count() != 20 || WallGrid(1, 1) != 0) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * map_size);
}

// The first load after start-up, into grids of another size (100 by 100): the grids are
// made anew at the map's size.
void BM_LoadMapIntoOtherSize(benchmark::State& state) {
  for (auto _ : state) {
    // Untimed: empty the texture list and cut all nine grids to bounds 0 to 100, so each timed
    // load must grow them back to 999.
    state.PauseTiming();
    ClearTextureList();
    for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid, &ObjectGrid, &CellKindGrid,
                              &SoundGrid})
      grid_redim(*g, 0, 100, 0, 100);
    for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
      grid_redim(*g, 0, 100, 0, 100);
    state.ResumeTiming();
    LoadMap("MAP/first.MAP");
    if (TextureList.count() != 20 || array_ubound(WallGrid, 1) != 999)
      state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * map_size);
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<uint8_t> bytes(static_cast<size_t>(map_size));
  for (auto _ : state) {
    int f = file_number_next();
    file_open("MAP/first.MAP", FILE_BINARY, f);
    file_get(f, 1, bytes.data(), bytes.size());
    file_close(f);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * map_size);
}

BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapIntoOtherSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_HEADLESS);
  // Everything after this runs inside the temporary folder; an empty result means it could not be
  // entered, and the program exits with 1.
  const std::string folder = bench::EnterTempFolder("mapfile_bench");
  if (folder.empty()) return 1;
  headless::watchdog(1L << 40);
  screen_set(image_new(64, 64));
  MakeModel();
  std::string name = "first.MAP";
  // This is the one untimed save, and the load and read benchmarks read its file back; a failed
  // save ends the program before any benchmark runs.
  if (!SaveMap(name)) return 1;
  map_size = static_cast<int64_t>(std::filesystem::file_size("MAP/first.MAP"));
  std::printf("map file: %lld bytes\n", static_cast<long long>(map_size));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::LeaveTempFolder(folder);
  return 0;
}
