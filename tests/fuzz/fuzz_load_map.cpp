// Loading arbitrary bytes as a map into a small editor model: refused files must leave the
// model untouched, and accepted ones must leave every grid the same shape.
#include <cstdlib>

#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "tests/fuzz/map_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  map_fuzz::Start(argc, argv, "fuzz_load_map");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  map_fuzz::Prepare(data, size);
  ModelClear();
  MapWidth = MapHeight = 3;
  ModelInit();
  try {
    LoadMap("fuzz.map");
  } catch (const ProgramEnded&) {
    std::abort();  // boxes are answered Yes: nothing may end the program
  }
  const int w = array_ubound(WallGrid, 1), h = array_ubound(WallGrid, 2);
  for (Grid2<int32_t>* g : {&CeilingGrid, &FloorGrid, &ObjectGrid, &CellKindGrid, &SoundGrid})
    if (array_ubound(*g, 1) != w || array_ubound(*g, 2) != h) std::abort();
  if (IsMapFile("fuzz.map") == 0 && (w != 3 || TextureList.count() != 1)) std::abort();
  ClearTextureList();
  map_fuzz::End();
  return 0;
}
