/*
 * Loads the spinner picture; handles below -1 are pictures, so -1 or above is reported as missing.
 */
#include "editor/widgets/dialog_images.h"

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
