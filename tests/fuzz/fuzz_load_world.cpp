// The viewer's map reader and world builder on arbitrary bytes: nothing may end the program,
// a refused file leaves the world empty, and an accepted one builds tables whose vertex
// ranges follow each other and a wall grid one larger than the map, which the per-pass steps
// then use.
#include <cstdlib>

#include "mapfile/mapfile.h"
#include "tests/fuzz/map_fuzz_support.h"
#include "viewer/viewer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  map_fuzz::Start(argc, argv, "fuzz_load_world");
  return 0;
}

namespace {

void CheckTables() {
  int32_t next = 1;
  for (int c = 1; c <= array_ubound(CellTable); ++c) {
    const CellRecord& r = CellTable(c);
    if (r.FirstVertex != next || r.LastVertex < r.FirstVertex) std::abort();
    next = r.LastVertex + 1;
  }
  if (next - 1 != array_ubound(VertexTable)) std::abort();
  if (array_ubound(WallFlagGrid, 1) != int(MapColumns) && MapColumns != 0) std::abort();
  if (array_ubound(WallFlagGrid, 2) != int(MapRows) && MapRows != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  map_fuzz::Prepare(data, size);
  ViewerReset();
  try {
    LoadWorld("fuzz.map");
    CheckTables();
    if (IsMapFile("fuzz.map") == 0 && (array_ubound(CellTable) != 0 || MapColumns != 0))
      std::abort();
    EyeX = 5, EyeZ = 5, PosX = -5, PosZ = -5;
    BuildVisibleSet();
    MeasureVisibleSet();
    TurnVisibleSet();
    BuildWallSegments(SegmentTable);
    OldPosX = PosX, OldPosZ = PosZ - 0.5f;
    CollisionTest();
  } catch (const ProgramEnded&) {
    std::abort();  // boxes are answered Yes: nothing may end the program
  }
  map_fuzz::End();
  return 0;
}
