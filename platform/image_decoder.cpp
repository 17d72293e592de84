// The image decoder's implementation, alone in this unit: the sanitizer builds silence its one
// harmless complaint (a copy of zero bytes to a buffer not yet made, from a PNG whose first
// data chunk is empty) for this unit only, see CMakeLists.txt.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_MAX_DIMENSIONS 32768
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "platform/image_decoder.h"

bool image_file_info(std::FILE* f, int64_t, int& width, int& height, int& channels) {
  return stbi_info_from_file(f, &width, &height, &channels) != 0;
}

unsigned char* image_file_decode(std::FILE* f, int& width, int& height, int wanted) {
  int channels = 0;
  return stbi_load_from_file(f, &width, &height, &channels, wanted);
}

unsigned char* image_file_decode_own(std::FILE* f, int& width, int& height, int& channels) {
  return stbi_load_from_file(f, &width, &height, &channels, 0);
}

void image_file_free(unsigned char* pixels) { stbi_image_free(pixels); }
