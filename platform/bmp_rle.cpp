// The run-length BMP reader. The data is a series of two-byte codes: a count and a palette
// index (or two, alternating, at 4 bits a pixel) for a run; a zero count then 0 ends the row,
// 1 ends the picture, 2 moves right and up by the next two bytes, and 3 to 255 are that many
// pixels given one by one, padded to an even number of bytes. Rows are stored bottom first.
#include "platform/bmp_rle.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/little_endian.h"

namespace {

constexpr int MOST_SIDE = 32768;  // as the image decoder allows for every other format
constexpr uint32_t RLE8 = 1, RLE4 = 2;

struct RleHeader {
  int64_t data_offset = 0;
  int64_t palette_offset = 0;
  int palette_entries = 0;
  int width = 0, height = 0;
  int bits = 0;  // 8 or 4 a pixel
};

// The file header and the first 40 bytes of the information header, which every header that
// can declare compression begins with.
bool read_head(std::FILE* f, unsigned char (&head)[54]) {
  const long mark = std::ftell(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::clearerr(f);
  std::fseek(f, mark, SEEK_SET);
  return got == sizeof head && head[0] == 'B' && head[1] == 'M';
}

// The compression field, which the oldest 12-byte header does not have.
uint32_t compression_of(const unsigned char (&head)[54]) {
  return le32(head + 14) >= 40 ? le32(head + 30) : 0;
}

bool parse_header(std::FILE* f, RleHeader& h) {
  unsigned char head[54];
  if (!read_head(f, head)) return false;
  const uint32_t header_size = le32(head + 14);
  const uint32_t compression = compression_of(head);
  h.bits = le16(head + 28);
  if (header_size < 40 || header_size > 124 || le16(head + 26) != 1 ||
      !((compression == RLE8 && h.bits == 8) || (compression == RLE4 && h.bits == 4)))
    return false;
  const int32_t width = int32_t(le32(head + 18)), height = int32_t(le32(head + 22));
  // Run-length rows are always stored bottom first: a negative height is not allowed.
  if (width < 1 || width > MOST_SIDE || height < 1 || height > MOST_SIDE) return false;
  h.width = width;
  h.height = height;
  h.data_offset = le32(head + 10);
  h.palette_offset = 14 + int64_t(header_size);
  const uint32_t declared = le32(head + 46), most = 1u << h.bits;
  const uint32_t entries = declared == 0 || declared > most ? most : declared;
  // Colours that would overlap the pixel data are not in the file.
  const int64_t room = (h.data_offset - h.palette_offset) / 4;
  if (room < 0) return false;
  h.palette_entries = int(room < int64_t(entries) ? room : int64_t(entries));
  return true;
}

// The palette as RGBA; entries the file does not give are opaque black.
bool read_palette(std::FILE* f, long start, const RleHeader& h, unsigned char (&palette)[256][4]) {
  for (auto& entry : palette) {
    entry[0] = entry[1] = entry[2] = 0;
    entry[3] = 255;
  }
  if (std::fseek(f, start + long(h.palette_offset), SEEK_SET) != 0) return false;
  for (int i = 0; i < h.palette_entries; ++i) {
    unsigned char bgrx[4];
    if (std::fread(bgrx, 1, 4, f) != 4) return false;
    palette[i][0] = bgrx[2];
    palette[i][1] = bgrx[1];
    palette[i][2] = bgrx[0];
  }
  return true;
}

struct Canvas {
  unsigned char* rgba;
  const RleHeader& h;
  const unsigned char (&palette)[256][4];
  int64_t x = 0, y = 0;  // y counts rows from the bottom
};

void put(Canvas& c, int index) {
  if (c.x < c.h.width && c.y < c.h.height) {
    const int64_t row = c.h.height - 1 - c.y;
    std::memcpy(c.rgba + (row * c.h.width + c.x) * 4, c.palette[index], 4);
  }
  ++c.x;
}

// A run: `count` pixels of one index, or of two alternating at 4 bits a pixel.
void run(Canvas& c, int count, int value) {
  const int64_t end = c.x + count;
  for (int i = 0; c.x < end && c.x < c.h.width; ++i)
    put(c, c.h.bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
  c.x = end;  // what passes the end of the row is cut off
}

// `count` pixels given one by one, padded to an even number of bytes; false at the end of
// the file.
bool absolute(Canvas& c, std::FILE* f, int count) {
  const int bytes = c.h.bits == 8 ? count : (count + 1) / 2;
  for (int i = 0; i < bytes; ++i) {
    const int b = std::getc(f);
    if (b == EOF) return false;
    if (c.h.bits == 8) {
      put(c, b);
    } else {
      put(c, b >> 4);
      if (2 * i + 1 < count) put(c, b & 15);
    }
  }
  return bytes % 2 == 0 || std::getc(f) != EOF;
}

void decode_runs(Canvas& c, std::FILE* f) {
  while (c.y < c.h.height) {
    const int count = std::getc(f), value = std::getc(f);
    if (value == EOF) return;
    if (count > 0) {
      run(c, count, value);
    } else if (value == 0) {
      c.x = 0;
      ++c.y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      const int dx = std::getc(f), dy = std::getc(f);
      if (dy == EOF) return;
      c.x += dx;
      c.y += dy;
    } else if (!absolute(c, f, value)) {
      return;
    }
  }
}

}  // namespace

bool bmp_rle_file(std::FILE* f) {
  unsigned char head[54];
  if (!read_head(f, head)) return false;
  const uint32_t compression = compression_of(head);
  return compression == RLE8 || compression == RLE4;
}

bool bmp_rle_info(std::FILE* f, int& width, int& height) {
  RleHeader h;
  if (!parse_header(f, h)) return false;
  width = h.width;
  height = h.height;
  return true;
}

unsigned char* bmp_rle_decode(std::FILE* f, int& width, int& height) {
  const long start = std::ftell(f);
  RleHeader h;
  unsigned char palette[256][4];
  if (!parse_header(f, h) || !read_palette(f, start, h, palette) ||
      std::fseek(f, start + long(h.data_offset), SEEK_SET) != 0)
    return nullptr;
  const size_t pixels = size_t(h.width) * size_t(h.height);
  auto* rgba = static_cast<unsigned char*>(std::malloc(pixels * 4));
  if (!rgba) return nullptr;
  for (size_t i = 0; i < pixels; ++i) std::memcpy(rgba + i * 4, palette[0], 4);
  Canvas c{rgba, h, palette};
  decode_runs(c, f);
  width = h.width;
  height = h.height;
  return rgba;
}
