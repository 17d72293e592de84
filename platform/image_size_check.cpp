// Whether an image file can hold the pixels its header declares, asked before decoding: the
// decoder fills whatever a file lacks with zeros, so a few bytes that claim a huge size would
// cost seconds and hundreds of megabytes each, and a map can carry many of them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/raster.h"

namespace {

// No compression packs more pixel bytes into one file byte than this (deflate's limit is
// 1032, and run lengths give far less).
constexpr int64_t MAX_PIXEL_BYTES_PER_FILE_BYTE = 1100;

enum Format { FORMAT_OTHER, FORMAT_PNG, FORMAT_BMP, FORMAT_GIF, FORMAT_PSD, FORMAT_PNM, FORMAT_TGA };

bool starts(const unsigned char* head, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(head, magic, length) == 0;
}

// The format by its magic number, as the decoder tries them; a file without one can only be
// read as a TGA, the one format that has none.
Format format_of(const unsigned char* head, size_t size) {
  if (starts(head, size, "\x89PNG\r\n\x1a\n", 8)) return FORMAT_PNG;
  if (starts(head, size, "BM", 2)) return FORMAT_BMP;
  if (starts(head, size, "GIF8", 4)) return FORMAT_GIF;
  if (starts(head, size, "8BPS", 4)) return FORMAT_PSD;
  if (starts(head, size, "P5", 2) || starts(head, size, "P6", 2)) return FORMAT_PNM;
  if (starts(head, size, "\xff\xd8", 2) || starts(head, size, "\x53\x80\xf6\x34", 4) ||
      starts(head, size, "#?", 2))
    return FORMAT_OTHER;  // JPEG, Softimage PIC, Radiance HDR: compressed or checked by size
  return FORMAT_TGA;
}

int le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t le32(const unsigned char* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }

// Bits a pixel takes as stored, before any compression; 8 a channel unless the header says.
int64_t stored_bits(Format format, const unsigned char* head, size_t size, int channels) {
  if (format == FORMAT_PNG && size >= 26) {
    static const int png_channels[7] = {1, 0, 3, 1, 2, 0, 4};
    int depth = head[24], type = head[25];
    int n = type < 7 && png_channels[type] ? png_channels[type] : channels;
    return int64_t(std::max(depth, 1)) * n;
  }
  if (format == FORMAT_GIF) return 8;  // one palette index a pixel
  if (format == FORMAT_BMP && size >= 30) {
    int bits = le32(head + 14) == 12 ? le16(head + 24) : le16(head + 28);
    return std::max(bits, 1);
  }
  if (format == FORMAT_TGA && size >= 17) return std::max<int>(head[16], 1);
  return 8 * int64_t(channels);
}

// Where the pixels of an uncompressed file begin: after the TGA header, its identification
// and its colour map, or where the BMP header says; 0 where the header's length is not kept.
int64_t pixels_offset(Format format, const unsigned char* head, size_t size) {
  if (format == FORMAT_TGA && size >= 18) {
    int64_t colour_map = head[1] ? int64_t(le16(head + 5)) * ((head[7] + 7) / 8) : 0;
    return 18 + head[0] + colour_map;
  }
  if (format == FORMAT_BMP && size >= 14) return le32(head + 10);
  return 0;
}

// Formats whose pixels lie in the file uncompressed, which must then be all there.
bool uncompressed(Format format, const unsigned char* head, size_t size) {
  switch (format) {
    case FORMAT_BMP:  // the decoder reads no compressed BMP
    case FORMAT_PNM:
      return true;
    case FORMAT_TGA:
      return size >= 3 && head[2] >= 1 && head[2] <= 3;
    default:
      return false;
  }
}

}  // namespace

bool image_size_plausible(std::FILE* f, int64_t file_size, int width, int height, int channels) {
  unsigned char head[32] = {};
  long mark = std::ftell(f);
  size_t size = std::fread(head, 1, sizeof head, f);
  std::fseek(f, mark, SEEK_SET);
  const Format format = format_of(head, size);
  const int64_t pixels = int64_t(width) * height;
  const int64_t pixel_bytes = (pixels * stored_bits(format, head, size, channels) + 7) / 8;
  if (uncompressed(format, head, size) &&
      pixels_offset(format, head, size) + pixel_bytes > file_size)
    return false;
  return pixel_bytes <= file_size * MAX_PIXEL_BYTES_PER_FILE_BYTE;
}
