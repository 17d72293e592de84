// A map that asks for more memory than there is ends Load Map in the editor's "Out of memory"
// box, never in an exception no one catches, wherever the map's sizes decide the allocation.
#include <gtest/gtest.h>

#include "support/refused_allocations.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/editor_model/model_fixture.h"

namespace {

// Each box, one line: its title and its text.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) said += box.title + ": " + box.text + "\n";
  return said;
}

class LoadMapOutOfMemory : public ModelTest {};

TEST_F(LoadMapOutOfMemory, MapsTooLargeForMemoryEndLoadMapInTheOutOfMemoryBox) {
  const std::string picture = SmallBmp(1);
  for (const HugeMap& map : kHugeMaps) {
    SCOPED_TRACE(map.what);
    headless::reset();  // every image freed: the list no longer names the last case's
    screen_set(image_new(1024, 768));
    array_redim(TextureList, 0, -1);
    const int64_t size = map.texture_size > 0 ? map.texture_size : int64_t(picture.size());
    WriteSparseMap("huge.map", map.textures, "t.bmp", map.texture_size > 0 ? "" : picture, size,
                   map.w, map.h);
    {
      const AllocationsRefused refused(kHugeMemoryLeft);
      EXPECT_THROW(LoadMap("huge.map"), ProgramEnded);
    }
    files_reset();
    EXPECT_EQ(BoxesSaid(), "Critical Error: Out of memory\n");
  }
}

}  // namespace
