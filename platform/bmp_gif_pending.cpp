// Stand-ins until the BMP and GIF readers land.
#include "platform/picture_readers.h"
// Weak definitions of the BMP and GIF readers that refuse every file by answering false; any
// strong definition of the same function that is linked in takes their place.
__attribute__((weak)) bool bmp_read_header(std::FILE*, int64_t, PictureHeader&) { return false; }
__attribute__((weak)) bool bmp_read(std::FILE*, int64_t, PictureRows&) { return false; }
__attribute__((weak)) bool gif_read_header(std::FILE*, int64_t, PictureHeader&) { return false; }
__attribute__((weak)) bool gif_read(std::FILE*, int64_t, PictureRows&) { return false; }
