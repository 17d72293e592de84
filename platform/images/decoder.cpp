/*
 * Tells a picture's format from its first bytes and sends header reads and full decodes to that
 * format's reader. The caller passes picture_format's result to picture_header and picture_read,
 * and each of these rewinds first, so it does not matter where an earlier call left the file.
 */
#include "platform/images/decoder.h"

#include <cstring>

PictureFormat picture_format(std::FILE* f) {
  unsigned char head[8] = {};
  std::rewind(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  // Rewinding here also clears the end-of-file flag a file shorter than 8 bytes sets, so the
  // readers start at byte 0.
  std::rewind(f);
  if (got == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return PICTURE_PNG;
  if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PICTURE_JPEG;
  if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
    return PICTURE_GIF;
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') return PICTURE_BMP;
  return PICTURE_NONE;
}

bool picture_header(std::FILE* f, int64_t file_size, PictureFormat format, PictureHeader& header) {
  std::rewind(f);
  switch (format) {
    case PICTURE_JPEG: return jpeg_read_header(f, file_size, header);
    case PICTURE_PNG: return png_read_header(f, file_size, header);
    case PICTURE_BMP: return bmp_read_header(f, file_size, header);
    case PICTURE_GIF: return gif_read_header(f, file_size, header);
    default: return false;
  }
}

bool picture_read(std::FILE* f, int64_t file_size, PictureFormat format, PictureRows& out) {
  std::rewind(f);
  switch (format) {
    case PICTURE_JPEG: return jpeg_read(f, file_size, out);
    case PICTURE_PNG: return png_read(f, file_size, out);
    case PICTURE_BMP: return bmp_read(f, file_size, out);
    case PICTURE_GIF: return gif_read(f, file_size, out);
    default: return false;
  }
}
