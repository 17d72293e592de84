// Whether an image file can hold the pixels its header declares, asked before decoding: the
// picture's storage is made whole before its first row is read, so a few bytes that claim a
// huge size would cost hundreds of megabytes each, and a map can carry many of them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/images/little_endian.h"
#include "platform/images/raster.h"

namespace {

enum Format { FORMAT_OTHER, FORMAT_PNG, FORMAT_BMP, FORMAT_BMP_RLE8, FORMAT_BMP_RLE4, FORMAT_GIF, FORMAT_JPEG };

// The most pixel bytes (as stored, before any conversion) that one file byte can give in a
// format, as the fraction pixel_bytes / file_bytes: what its compression reaches at best.
struct Packing {
  int64_t pixel_bytes;
  int64_t file_bytes;
};

Packing densest(Format format) {
  switch (format) {
    case FORMAT_PNG:
      return {1032, 1};  // deflate: a 258-byte match in two codes of one bit
    case FORMAT_GIF:
      return {2730, 1};  // LZW: a 12-bit code stands for 4094 pixels at most, one byte each
    case FORMAT_BMP_RLE8:
      return {255, 2};  // a two-byte run of 255 pixels, one byte each
    case FORMAT_BMP_RLE4:
      return {255, 4};  // the same run at half a byte a pixel
    case FORMAT_JPEG:
      // Each 8x8 block of the sharpest component takes one code of at least one bit in a
      // progressive file's first DC scan (two in a sequential file: DC and end of block).
      return {512, 1};
    default:
      return {1, 1};  // stored as it is
  }
}

bool starts(const unsigned char* head, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(head, magic, length) == 0;
}

// A JPEG's start-of-image marker and the marker after it, as the JPEG reader requires them.
bool jpeg_start(const unsigned char* head, size_t size) {
  return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

Format bmp_format(const unsigned char* head, size_t size) {
  if (size < 34 || le32(head + 14) < 40) return FORMAT_BMP;  // the oldest header: no compression
  switch (le32(head + 30)) {
    case 1:
      return FORMAT_BMP_RLE8;
    case 2:
      return FORMAT_BMP_RLE4;
    default:
      return FORMAT_BMP;
  }
}

// The format by its magic number, as the readers tell them apart.
Format format_of(const unsigned char* head, size_t size) {
  if (starts(head, size, "\x89PNG\r\n\x1a\n", 8)) return FORMAT_PNG;
  if (starts(head, size, "BM", 2)) return bmp_format(head, size);
  if (starts(head, size, "GIF8", 4)) return FORMAT_GIF;
  if (jpeg_start(head, size)) return FORMAT_JPEG;
  return FORMAT_OTHER;
}

// Bits a pixel takes as stored, before any compression; 8 a channel unless the header says.
int64_t stored_bits(Format format, const unsigned char* head, size_t size, int channels) {
  if (format == FORMAT_PNG && size >= 26) {
    static const int png_channels[7] = {1, 0, 3, 1, 2, 0, 4};
    int depth = head[24], type = head[25];
    int n = type < 7 && png_channels[type] ? png_channels[type] : channels;
    return int64_t(std::max(depth, 1)) * n;
  }
  if (format == FORMAT_GIF || format == FORMAT_JPEG) return 8;  // a palette index; a sample
  if ((format == FORMAT_BMP || format == FORMAT_BMP_RLE8 || format == FORMAT_BMP_RLE4) &&
      size >= 30) {
    int bits = le32(head + 14) == 12 ? le16(head + 24) : le16(head + 28);
    return std::max(bits, 1);
  }
  return 8 * int64_t(channels);
}

}  // namespace

bool image_size_plausible(std::FILE* f, int64_t file_size, int width, int height, int channels) {
  unsigned char head[34] = {};
  long mark = std::ftell(f);
  size_t size = std::fread(head, 1, sizeof head, f);
  std::fseek(f, mark, SEEK_SET);
  const Format format = format_of(head, size);
  const int64_t pixels = int64_t(width) * height;
  const int64_t pixel_bytes = (pixels * stored_bits(format, head, size, channels) + 7) / 8;
  // An uncompressed BMP's pixels must all be there, after the offset its header gives.
  if (format == FORMAT_BMP && size >= 14 && int64_t(le32(head + 10)) + pixel_bytes > file_size)
    return false;
  const Packing best = densest(format);
  return pixel_bytes * best.file_bytes <= file_size * best.pixel_bytes;
}
