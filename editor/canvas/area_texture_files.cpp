// New textures that the area tools make: written as files and appended to the list.
#include "editor/canvas/area_tools.h"
#include "editor/canvas/texture_tools.h"
#include "editor/model/model.h"

std::string SaveTextureFile(Handle image, float& n) {
  if (!dir_exists("TEXTURES")) dir_make("TEXTURES");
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

void AppendTexture(Handle image, const std::string& path) {
  array_redim_preserve(TextureList, TextureList.hi + 1);
  TextureList(TextureList.hi) = {image, path};
}
