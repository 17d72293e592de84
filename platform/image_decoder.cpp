// The image decoder's implementation, alone in this unit: the sanitizer builds silence its one
// harmless complaint (a copy of zero bytes to a buffer not yet made, from a PNG whose first
// data chunk is empty) for this unit only, see CMakeLists.txt.
//
// Only the formats the programs read are compiled in (textures: JPEG, PNG, BMP, GIF; icon
// frames PNG; the spinner picture BMP); bytes of any other format do not decode. The
// decoder's buffers start zeroed, so a JPEG whose scans leave some of its blocks out decodes
// to the same picture every time.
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

#include "platform/image_decoder.h"
#include "platform/jpeg_check.h"
#include "platform/little_endian.h"
#include "platform/picture_readers.h"

namespace {

// BMP and GIF have readers of their own.
bool own_reader(std::FILE* f, bool& gif) {
  unsigned char head[4] = {};
  const long mark = std::ftell(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::clearerr(f);
  std::fseek(f, mark, SEEK_SET);
  gif = got == 4 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8';
  return gif || (got >= 2 && head[0] == 'B' && head[1] == 'M');
}

int64_t size_of(std::FILE* f) {
  const long mark = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  const long end = std::ftell(f);
  std::fseek(f, mark, SEEK_SET);
  return end - mark;
}

unsigned char* own_decode(std::FILE* f, bool gif, int& width, int& height, int& channels) {
  const int64_t size = size_of(f);
  PictureHeader header;
  if (!(gif ? gif_read_header(f, size, header) : bmp_read_header(f, size, header))) return nullptr;
  auto* pixels = static_cast<uint32_t*>(std::malloc(size_t(header.width) * size_t(header.height) * 4));
  if (!pixels) return nullptr;
  PictureRows out;
  picture_rows_full(out, pixels, header.width, header.height);
  if (!(gif ? gif_read(f, size, out) : bmp_read(f, size, out))) {
    std::free(pixels);
    return nullptr;
  }
  auto* rgba = reinterpret_cast<unsigned char*>(pixels);
  for (size_t i = 0; i < size_t(header.width) * size_t(header.height); ++i) {
    const uint32_t p = pixels[i];
    rgba[4 * i] = uint8_t(p >> 16);
    rgba[4 * i + 1] = uint8_t(p >> 8);
    rgba[4 * i + 2] = uint8_t(p);
    rgba[4 * i + 3] = uint8_t(p >> 24);
  }
  width = header.width;
  height = header.height;
  channels = 4;
  return rgba;
}

}  // namespace

bool image_file_info(std::FILE* f, int64_t, int& width, int& height, int& channels) {
  bool gif = false;
  if (own_reader(f, gif)) {
    PictureHeader header;
    const int64_t size = size_of(f);
    if (!(gif ? gif_read_header(f, size, header) : bmp_read_header(f, size, header))) return false;
    width = header.width;
    height = header.height;
    channels = header.channels;
    return true;
  }
  return jpeg_segments_sound(f, JPEG_HEADER) && stbi_info_from_file(f, &width, &height, &channels);
}

unsigned char* image_file_decode(std::FILE* f, int& width, int& height, int wanted) {
  int channels = 0;
  unsigned char* own = image_file_decode_own(f, width, height, channels);
  if (own == nullptr || channels == wanted) return own;
  return stbi__convert_format(own, channels, wanted, unsigned(width), unsigned(height));
}

// Both ways of decoding come through here, so no bytes reach the decoder unchecked.
unsigned char* image_file_decode_own(std::FILE* f, int& width, int& height, int& channels) {
  bool gif = false;
  if (own_reader(f, gif)) return own_decode(f, gif, width, height, channels);
  if (!jpeg_segments_sound(f, JPEG_WHOLE)) return nullptr;
  return stbi_load_from_file(f, &width, &height, &channels, 0);
}

void image_file_free(unsigned char* pixels) { stbi_image_free(pixels); }
