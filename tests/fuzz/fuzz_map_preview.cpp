// Map previews of arbitrary bytes: a picture only for accepted files, always of the size the
// grid asks for.
#include <cstdlib>

#include "mapfile/mapfile.h"
#include "tests/fuzz/map_fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  map_fuzz::Start(argc, argv, "fuzz_map_preview");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  map_fuzz::Prepare(data, size);
  MapLayout m;
  MapCheck check = MapFileInspectBytes(data, size, m);
  Handle picture = MapPreview("fuzz.map");
  if (picture < -1) {
    if (check != MAP_OK || image_width(picture) != 5 * m.GridWidth ||
        image_height(picture) != 5 * m.GridHeight + 70)
      std::abort();
    image_free(picture);
  } else if (picture != 0) {
    std::abort();
  }
  map_fuzz::End();
  return 0;
}
