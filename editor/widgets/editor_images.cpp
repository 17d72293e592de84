/*
 * Wraps the platform's image calls so each acts only on a handle IsImage accepts, leaving 0 and -1
 * alone; ReleaseImage also resets the caller's handle.
 */
#include "editor/widgets/editor_images.h"

#include "editor/model/icon_loader.h"
#include "editor/model/model.h"

void PutImage(Handle image, double x, double y) {
  if (IsImage(image)) image_put(image, x, y);
}

void PutIcon(int index, double x, double y) { PutImage(Icons(index), x, y); }

void FreeImage(Handle image) {
  if (IsImage(image) && image_valid(image)) image_free(image);
}

void ReleaseImage(Handle& image) {
  FreeImage(image);
  // 0 fails IsImage, so drawing or freeing this handle again does nothing.
  image = 0;
}

Handle LoadIconFrame(const std::string& file, int16_t frame, bool clear_black) {
  const Handle icon = LOADICO(file, frame);
  if (IsImage(icon) && clear_black) image_clear_color(0, icon);
  return icon;
}
