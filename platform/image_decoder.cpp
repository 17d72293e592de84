// The image decoder's implementation, alone in this unit: the sanitizer builds silence its one
// harmless complaint (a copy of zero bytes to a buffer not yet made, from a PNG whose first
// data chunk is empty) for this unit only, see CMakeLists.txt.
//
// Only the formats the programs read are compiled in (textures: JPEG, PNG, BMP, GIF; icon
// frames PNG; the spinner picture BMP); bytes of any other format do not decode. The
// decoder's buffers start zeroed, so a JPEG whose scans leave some of its blocks out decodes
// to the same picture every time.
#include <climits>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_MAX_DIMENSIONS 32768
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) std::realloc(p, size)
#define STBI_FREE(p) std::free(p)
// The JPEG bit reader returns short when it meets a marker, and its callers then take the bits
// they asked for anyway: in a scan cut short the count of bits held drops below zero and the
// next read shifts past the width of its buffer. Every call of the reader goes to
// checked_grow instead, which after a marker fills the buffer with the zero bits the reader
// gives at its next call; complete scans read exactly as before. The first token of the
// argument picks the name, so the reader's own definition becomes unchecked_grow.
#define stbi__grow_buffer_unsafe(x) GROW_##x)
#define GROW_j checked_grow(j
#define GROW_z checked_grow(z
#define GROW_stbi__jpeg checked_grow(stbi__jpeg*); static void unchecked_grow(stbi__jpeg
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop
#undef stbi__grow_buffer_unsafe
#undef GROW_j
#undef GROW_z
#undef GROW_stbi__jpeg

static void checked_grow(stbi__jpeg* j) {
  unchecked_grow(j);
  while (j->nomore && j->code_bits <= 24) j->code_bits += 8;
}

#include "platform/bmp_rle.h"
#include "platform/image_decoder.h"
#include "platform/jpeg_check.h"
#include "platform/little_endian.h"

namespace {

// The height a BMP's header declares, from the 40-byte header on (the 12-byte one has only
// positive 16-bit sizes); 0 for any other file. The position is kept.
int64_t bmp_declared_height(std::FILE* f) {
  unsigned char head[26];
  const long mark = std::ftell(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::clearerr(f);
  std::fseek(f, mark, SEEK_SET);
  if (got != sizeof head || head[0] != 'B' || head[1] != 'M' || le32(head + 14) < 40) return 0;
  return int32_t(le32(head + 22));
}

}  // namespace

bool image_file_info(std::FILE* f, int64_t, int& width, int& height, int& channels) {
  if (bmp_rle_file(f)) {
    channels = 3;
    return bmp_rle_info(f, width, height);
  }
  const int64_t bmp_height = bmp_declared_height(f);
  if (!jpeg_segments_sound(f, JPEG_HEADER) || bmp_height == INT_MIN ||
      !stbi_info_from_file(f, &width, &height, &channels))
    return false;
  // A BMP stored top row first declares a negative height, which the decoder's size query
  // passes on as it is.
  if (height < 0 && bmp_height < 0) height = -height;
  return true;
}

unsigned char* image_file_decode(std::FILE* f, int& width, int& height, int wanted) {
  int channels = 0;
  unsigned char* own = image_file_decode_own(f, width, height, channels);
  if (own == nullptr || channels == wanted) return own;
  return stbi__convert_format(own, channels, wanted, unsigned(width), unsigned(height));
}

// Both ways of decoding come through here, so no bytes reach the decoder unchecked.
unsigned char* image_file_decode_own(std::FILE* f, int& width, int& height, int& channels) {
  if (bmp_rle_file(f)) {
    channels = 4;
    return bmp_rle_decode(f, width, height);
  }
  if (!jpeg_segments_sound(f, JPEG_WHOLE) || bmp_declared_height(f) == INT_MIN) return nullptr;
  return stbi_load_from_file(f, &width, &height, &channels, 0);
}

void image_file_free(unsigned char* pixels) { stbi_image_free(pixels); }
