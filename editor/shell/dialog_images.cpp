#include "editor/shell/dialog_images.h"

#include "editor/model/icon_loader.h"

Handle LoadSpinnerImage() {
  PLACE();
  const Handle image = image_load("ico/dvojsipka.bmp", 32);
  if (image >= -1) {
    error_raise(ERR_FILE_NOT_FOUND);
    return -1;
  }
  image_clear_color(0xFFFFFFFF, image);
  return image;
}

Handle LoadDialogIcon(const std::string& file, int16_t frame, bool clear_black) {
  const Handle icon = LOADICO(file, frame);
  // A frame the file lacks comes back as 0, which names the screen: leave it alone.
  if (icon < -1 && clear_black) image_clear_color(0, icon);
  return icon;
}

void DrawDialogImage(Handle image, double x, double y) {
  if (image < -1) image_put(image, x, y);
}

void FreeDialogImage(Handle& image) {
  if (image < -1) image_free(image);
  image = 0;
}
