// New textures that the area tools make, written as files.
#include "editor/canvas/area_tools.h"
#include "editor/canvas/texture_tools.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"

std::string SaveTextureFile(Handle image, float& n) {
  MakeTextureFolder();
  for (;;) {
    const std::string name = RotatedTextureFile(n);
    n += 1;
    // The writer never replaces a file and says so: that answer is the test for a free
    // name, so the folder is searched once per name and not twice.
    const int written =
        image_save(name, image, 0, 0, image_width(image) - 1, image_height(image) - 1);
    if (written == 1) continue;
    return written == -1 ? name : std::string();
  }
}
