// A map that asks for more memory than there is ends Load Map in the editor's "Out of memory"
// box, never in an exception no one catches, wherever the map's sizes decide the allocation.
#include <gtest/gtest.h>

#include "support/refused_allocations.h"
#include "tests/editor_model/model_fixture.h"

namespace {

// More than any table of a small map, less than what the maps below ask for.
constexpr size_t kMemoryLeft = size_t(64) << 20;

// Each box, one line: its title and its text.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) said += box.title + ": " + box.text + "\n";
  return said;
}

struct HugeMap {
  const char* what;
  int64_t textures;
  int64_t texture_size;  // 0: the size of a small picture
  int32_t w, h;
};

const HugeMap kHugeMaps[] = {
    {"a grid of 12000 by 12000 cells", 1, 0, 12000, 12000},
    {"a texture of 1.9 GB", 1, 1900000000, 1, 1},
    {"a directory of two million textures", 2000000, 0, 1, 1},
};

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
      const AllocationsRefused refused(kMemoryLeft);
      EXPECT_THROW(LoadMap("huge.map"), ProgramEnded);
    }
    files_reset();
    EXPECT_EQ(BoxesSaid(), "Critical Error: Out of memory\n");
  }
}

}  // namespace
