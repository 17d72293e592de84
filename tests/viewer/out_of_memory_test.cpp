// A map that asks for more memory than there is ends the viewer in its "Out of memory" box,
// never in an exception no one catches, wherever the map's sizes decide the allocation.
#include <gtest/gtest.h>

#include "support/refused_allocations.h"
#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

// Each box, one line: its title and its text.
std::string BoxesSaid() {
  std::string said;
  for (const headless::Box& box : headless::boxes()) said += box.title + ": " + box.text + "\n";
  return said;
}

class ViewerOutOfMemory : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    error_log_clear();
    ViewerReset();
  }
};

TEST_F(ViewerOutOfMemory, MapsTooLargeForMemoryEndInTheOutOfMemoryBox) {
  const std::string picture = ImageFileBytes("png", 0xFFFF0000);
  for (const HugeMap& map : kHugeMaps) {
    SCOPED_TRACE(map.what);
    headless::reset();
    ViewerReset();
    const int64_t size = map.texture_size > 0 ? map.texture_size : int64_t(picture.size());
    WriteSparseMap("huge.map", map.textures, "t.png", map.texture_size > 0 ? "" : picture, size,
                   map.w, map.h);
    {
      const AllocationsRefused refused(kHugeMemoryLeft);
      EXPECT_THROW(LoadWorld("huge.map"), ProgramEnded);
    }
    files_reset();
    EXPECT_EQ(BoxesSaid(), "Critical Error: Out of memory\n");
  }
}

}  // namespace
