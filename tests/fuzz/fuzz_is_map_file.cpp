// Map file header and layout checks on arbitrary bytes: the file and memory readers must
// agree, and an accepted layout must lie inside the input.
#include <cstdlib>

#include "mapfile/mapfile.h"
#include "tests/fuzz/map_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  map_fuzz::Start(argc, argv, "fuzz_is_map_file");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  map_fuzz::Prepare(data, size);
  MapLayout from_bytes, from_file;
  MapCheck a = MapFileInspectBytes(data, size, from_bytes);
  MapCheck b = MapFileInspect("fuzz.map", from_file);
  if (a != b || IsMapFile("fuzz.map") != (a == MAP_OK ? 1 : 0)) std::abort();
  if (a == MAP_OK) {
    for (const MapDirectoryEntry& e : from_bytes.Entries)
      if (e.Offset < 0 || e.Offset + e.Size > int64_t(size)) std::abort();
    std::vector<int32_t> cells;
    MapFileLayerFromBytes(data, from_bytes, LAYER_CEILING, cells);
    if (cells.size() != size_t(from_bytes.GridWidth) * size_t(from_bytes.GridHeight)) std::abort();
  }
  map_fuzz::End();
  return 0;
}
