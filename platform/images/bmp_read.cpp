// The BMP reader, for every header the format has had: the oldest 12-byte one (three-byte
// palette entries, 16-bit sizes), the 40-byte one and its longer successors (52, 56, 108, 124
// bytes: colour masks, then an alpha mask), and the second OS/2 one (16 or 64 bytes). Pixels are
// palette indices of 1, 4 or 8 bits (8 and 4 also run-length compressed), 16 or 32 bits split by
// masks, or 24-bit BGR; rows are padded to four bytes and stored bottom first unless the height
// is negative.
//
// Pixels as ImageMagick shows them, save where it makes opaque pixels translucent: an index past
// the palette takes its first colour; a 32-bit picture with the 40-byte header (or an older one)
// and no masks uses its fourth byte as alpha unless every pixel's is zero, while the longer
// headers use alpha only through an alpha mask with masks declared. A mask field of 8 bits is
// taken as it is, a wider one rounded to 8 bits as ImageMagick does; a narrower one is widened
// to the full range by repeating its bits (ImageMagick gives 5-bit colour and 6-bit green that
// way, but shifts other widths, so that the opaque pixels of a 16-bit picture with a 1- or 4-bit
// alpha would come out translucent).
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/images/little_endian.h"
#include "platform/images/picture_readers.h"

namespace {

constexpr int MOST_SIDE = 32768;
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
constexpr size_t FILE_HEADER = 14, LONGEST_INFO = 124, MASKS = 12;

// One channel of a 16- or 32-bit pixel: where its bits are and how they become 8.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
};

struct BmpLayout {
  int width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = BI_RGB;
  int64_t data_offset = 0, row_bytes = 0;
  int64_t palette_offset = 0;
  int palette_entry = 4, palette_entries = 0;
  Channel red, green, blue, alpha;
  bool alpha_unless_all_zero = false;  // a 32-bit picture of the 40-byte header, without masks
};

// Reads up to `size` bytes at `offset` from the start of the file, never past its end.
size_t read_at(std::FILE* f, long start, int64_t file_size, int64_t offset, unsigned char* to,
               size_t size) {
  if (offset >= file_size || std::fseek(f, start + long(offset), SEEK_SET) != 0) return 0;
  return std::fread(to, 1, size_t(std::min<int64_t>(int64_t(size), file_size - offset)), f);
}

bool channel_from_mask(uint32_t mask, Channel& c) {
  c = Channel{};
  if (mask == 0) return true;
  c.mask = mask;
  c.shift = std::countr_zero(mask);
  c.bits = std::popcount(mask);
  return std::countr_one(mask >> c.shift) == c.bits;  // one run of bits, or it is no channel
}

bool channels_from_masks(BmpLayout& b, uint32_t red, uint32_t green, uint32_t blue,
                         uint32_t alpha) {
  return channel_from_mask(red, b.red) && channel_from_mask(green, b.green) &&
         channel_from_mask(blue, b.blue) && channel_from_mask(alpha, b.alpha);
}

// The info header's fields; the shorter headers leave the fields they lack at zero.
bool parse_info(const unsigned char* head, size_t got, int64_t file_size, BmpLayout& b) {
  if (got < FILE_HEADER + 4 || head[0] != 'B' || head[1] != 'M') return false;
  const uint32_t size = le32(head + 14);
  const bool core = size == 12, os2 = size == 16 || size == 64;
  if (!(core || os2 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124) ||
      got < FILE_HEADER + size)
    return false;
  unsigned char info[LONGEST_INFO] = {};
  std::memcpy(info, head + FILE_HEADER, size);
  int64_t width, height;
  uint32_t planes;
  if (core) {
    width = le16(info + 4);
    height = le16(info + 6);
    planes = le16(info + 8);
    b.bits = int(le16(info + 10));
    b.palette_entry = 3;
  } else {
    width = int32_t(le32(info + 4));
    height = int32_t(le32(info + 8));
    planes = le16(info + 12);
    b.bits = int(le16(info + 14));
    b.compression = le32(info + 16);
  }
  // A top-down picture gives its height negated; the most negative height has no positive.
  if (planes != 1 || height == INT_MIN || width < 1 || width > MOST_SIDE || height == 0 ||
      height < -MOST_SIDE || height > MOST_SIDE)
    return false;
  b.width = int(width);
  b.top_down = height < 0;
  b.height = int(b.top_down ? -height : height);
  b.data_offset = le32(head + 10);
  b.row_bytes = (int64_t(b.width) * b.bits + 31) / 32 * 4;
  int64_t headers_end = int64_t(FILE_HEADER) + size;
  switch (b.compression) {
    case BI_RGB:
      if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 16 && b.bits != 24 &&
          b.bits != 32)
        return false;
      break;
    case BI_RLE8:
    case BI_RLE4:
      // Runs are stored bottom row first only.
      if (b.bits != (b.compression == BI_RLE8 ? 8 : 4) || b.top_down) return false;
      break;
    case BI_BITFIELDS: {
      // The second OS/2 header's 3 is a compression of fax pictures.
      if (os2 || (b.bits != 16 && b.bits != 32)) return false;
      const unsigned char* masks = info + 40;
      if (size == 40) {
        if (got < FILE_HEADER + size + MASKS) return false;
        masks = head + FILE_HEADER + size;
        headers_end += MASKS;
      }
      if (!channels_from_masks(b, le32(masks), le32(masks + 4), le32(masks + 8),
                               size >= 56 ? le32(info + 52) : 0))
        return false;
      break;
    }
    default:
      return false;
  }
  if (b.compression == BI_RGB && b.bits == 16) channels_from_masks(b, 0x7C00, 0x03E0, 0x001F, 0);
  if (b.compression == BI_RGB && b.bits == 32) {
    channels_from_masks(b, 0xFF0000, 0xFF00, 0xFF, size <= 40 || os2 ? 0xFF000000 : 0);
    b.alpha_unless_all_zero = b.alpha.mask != 0;
  }
  if (b.data_offset < headers_end || b.data_offset >= file_size) return false;
  b.palette_offset = headers_end;
  if (b.bits <= 8) {
    const uint32_t declared = core ? 0 : le32(info + 32), most = 1u << b.bits;
    const int64_t room = (b.data_offset - b.palette_offset) / b.palette_entry;
    b.palette_entries = int(std::min<int64_t>(room, declared == 0 || declared > most ? most : declared));
    if (b.palette_entries < 1) return false;
  }
  // Uncompressed pixels must all be in the file; runs may end early.
  return b.compression == BI_RLE8 || b.compression == BI_RLE4 ||
         b.data_offset + b.row_bytes * b.height <= file_size;
}

bool read_layout(std::FILE* f, long start, int64_t file_size, BmpLayout& b) {
  unsigned char head[FILE_HEADER + LONGEST_INFO + MASKS];
  const size_t got = read_at(f, start, file_size, 0, head, sizeof head);
  return parse_info(head, got, file_size, b);
}

// Palette colours as opaque ARGB; every index past the palette has its first colour.
bool read_palette(std::FILE* f, long start, int64_t file_size, const BmpLayout& b,
                  std::array<uint32_t, 256>& palette) {
  unsigned char bytes[256 * 4];
  const size_t size = size_t(b.palette_entries) * size_t(b.palette_entry);
  if (read_at(f, start, file_size, b.palette_offset, bytes, size) != size) return false;
  for (int i = 0; i < b.palette_entries; ++i) {
    const unsigned char* p = bytes + size_t(i) * size_t(b.palette_entry);
    palette[size_t(i)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  std::fill(palette.begin() + b.palette_entries, palette.end(), palette[0]);
  return true;
}

// A mask's field as 8 bits (see the top of the file).
uint8_t widen(uint32_t value, int bits) {
  if (bits == 8) return uint8_t(value);
  if (bits > 8) return uint8_t(((value << (16 - bits)) * 255 + 32767) / 65535);
  uint32_t wide = 0;
  int filled = 0;
  for (; filled < 8; filled += bits) wide = wide << bits | value;
  return uint8_t(wide >> (filled - 8));
}

// A channel's 8-bit values by its field, the field cut to its top 16 bits first.
struct ChannelTable {
  uint32_t mask = 0;
  int shift = 0;
  std::vector<uint8_t> values;
};

ChannelTable channel_table(const Channel& c, uint8_t absent) {
  ChannelTable t;
  t.mask = c.mask;
  const int bits = std::min(c.bits, 16);
  t.shift = c.shift + c.bits - bits;
  if (c.mask == 0) {
    t.values.assign(1, absent);
    return t;
  }
  t.values.resize(size_t(1) << bits);
  for (size_t v = 0; v < t.values.size(); ++v) t.values[v] = widen(uint32_t(v), bits);
  return t;
}

uint32_t channel_value(const ChannelTable& t, uint32_t pixel) {
  return t.values[(pixel & t.mask) >> t.shift];
}

struct Converter {
  const BmpLayout& b;
  const std::array<uint32_t, 256>& palette;
  ChannelTable red, green, blue, alpha;
  uint32_t alpha_seen = 0;  // every alpha byte of a picture that may have none, or-ed
};

void convert_indices(const Converter& c, const unsigned char* from, uint32_t* to) {
  const int bits = c.b.bits, per_byte = 8 / bits, mask = (1 << bits) - 1;
  for (int x = 0; x < c.b.width; ++x) {
    const int shift = 8 - bits * (x % per_byte + 1);
    to[x] = c.palette[size_t(from[x / per_byte] >> shift & mask)];
  }
}

void convert_masked(const Converter& c, const unsigned char* from, uint32_t* to) {
  const size_t step = size_t(c.b.bits / 8);
  for (int x = 0; x < c.b.width; ++x, from += step) {
    const uint32_t p = step == 2 ? le16(from) : le32(from);
    to[x] = channel_value(c.alpha, p) << 24 | channel_value(c.red, p) << 16 |
            channel_value(c.green, p) << 8 | channel_value(c.blue, p);
  }
}

void convert_row(const Converter& c, const unsigned char* from, uint32_t* to) {
  if (c.b.bits <= 8) return convert_indices(c, from, to);
  if (c.b.bits == 24) {
    for (int x = 0; x < c.b.width; ++x, from += 3)
      to[x] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
    return;
  }
  if (c.b.alpha_unless_all_zero) {
    for (int x = 0; x < c.b.width; ++x, from += 4) to[x] = le32(from);
    return;
  }
  convert_masked(c, from, to);
}

uint32_t alpha_bytes(const BmpLayout& b, const unsigned char* row) {
  uint32_t seen = 0;
  for (int x = 0; x < b.width; ++x) seen |= row[size_t(x) * 4 + 3];
  return seen;
}

int picture_y(const BmpLayout& b, int file_row) {
  return b.top_down ? file_row : b.height - 1 - file_row;
}

bool read_rows(std::FILE* f, Converter& c, PictureRows& out) {
  const BmpLayout& b = c.b;
  std::vector<unsigned char> row(size_t(b.row_bytes));
  for (int r = 0; r < b.height; ++r) {
    if (std::fread(row.data(), 1, row.size(), f) != row.size()) return false;
    if (b.alpha_unless_all_zero) c.alpha_seen |= alpha_bytes(b, row.data());
    const int y = picture_y(b, r);
    if (uint32_t* to = picture_row(out, y)) {
      convert_row(c, row.data(), to);
      picture_row_done(out, y);
    }
  }
  // Pictures written with the fourth byte unused leave it zero: they are opaque.
  if (b.alpha_unless_all_zero && c.alpha_seen == 0) {
    const size_t count = size_t(out.dest_width) * size_t(out.dest_height);
    for (size_t i = 0; i < count; ++i) out.pixels[i] |= 0xFF000000u;
  }
  return true;
}

// ---------------------------------------------------------------- run-length pixels
//
// The data is a series of two-byte codes: a count and a palette index (or two, alternating, at
// 4 bits a pixel) for a run; a zero count then 0 ends the row, 1 ends the picture, 2 moves right
// and up by the next two bytes, and 3 to 255 are that many pixels given one by one, padded to an
// even number of bytes. Pixels the codes leave out have the palette's first colour; runs past
// the end of a row are cut there, and data that ends early ends the picture.

// Bytes of the file from the current position to its end, a block at a time.
struct ByteSource {
  std::FILE* f;
  int64_t left;
  unsigned char block[4096];
  size_t at = 0, size = 0;
};

int next_byte(ByteSource& s) {
  if (s.at == s.size) {
    const size_t want = size_t(std::min<int64_t>(s.left, int64_t(sizeof s.block)));
    s.size = want > 0 ? std::fread(s.block, 1, want, s.f) : 0;
    s.left -= int64_t(s.size);
    s.at = 0;
    if (s.size == 0) return EOF;
  }
  return s.block[s.at++];
}

struct RunRows {
  const BmpLayout& b;
  const std::array<uint32_t, 256>& palette;
  PictureRows& out;
  std::vector<uint32_t> unused;  // the row being decoded when no destination takes it
  uint32_t* row = nullptr;
  int64_t x = 0;
  int y = 0;  // rows from the bottom
};

void row_start(RunRows& r) {
  r.row = picture_row(r.out, r.b.height - 1 - r.y);
  if (r.row == nullptr) r.row = r.unused.data();
  std::fill(r.row, r.row + r.b.width, r.palette[0]);
  r.x = 0;
}

// Hands the row over and starts the next one; false past the top.
bool row_next(RunRows& r) {
  picture_row_done(r.out, r.b.height - 1 - r.y);
  if (++r.y >= r.b.height) return false;
  row_start(r);
  return true;
}

void put(RunRows& r, int index) {
  if (r.x < r.b.width) r.row[r.x] = r.palette[size_t(index)];
  ++r.x;
}

void run(RunRows& r, int count, int value) {
  for (int i = 0; i < count && r.x < r.b.width; ++i)
    put(r, r.b.bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
}

// `count` pixels given one by one; false when the data ends within them.
bool absolute(RunRows& r, ByteSource& s, int count) {
  const int bytes = r.b.bits == 8 ? count : (count + 1) / 2;
  for (int i = 0; i < bytes; ++i) {
    const int v = next_byte(s);
    if (v == EOF) return false;
    if (r.b.bits == 8) {
      put(r, v);
    } else {
      put(r, v >> 4);
      if (2 * i + 1 < count) put(r, v & 15);
    }
  }
  return bytes % 2 == 0 || next_byte(s) != EOF;
}

// Decodes codes until the picture ends, its data ends or a code leads past the top.
void decode_runs(RunRows& r, ByteSource& s) {
  for (;;) {
    const int count = next_byte(s), value = next_byte(s);
    if (value == EOF) return;
    if (count > 0) {
      run(r, count, value);
    } else if (value == 0) {
      if (!row_next(r)) return;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      const int dx = next_byte(s), dy = next_byte(s);
      if (dy == EOF) return;
      r.x += dx;
      const int64_t column = r.x;
      for (int i = 0; i < dy; ++i)
        if (!row_next(r)) return;
      r.x = column;
    } else if (!absolute(r, s, value)) {
      return;
    }
  }
}

void read_runs(std::FILE* f, int64_t left, const Converter& c, PictureRows& out) {
  RunRows r{c.b, c.palette, out, std::vector<uint32_t>(size_t(c.b.width))};
  ByteSource s{f, left, {}};
  row_start(r);
  decode_runs(r, s);
  // The rows the data did not reach keep the first colour.
  while (r.y < c.b.height && row_next(r)) {
  }
}

}  // namespace

bool bmp_read_header(std::FILE* f, int64_t file_size, PictureHeader& header) {
  const long start = std::ftell(f);
  BmpLayout b;
  const bool ok = start >= 0 && read_layout(f, start, file_size, b);
  std::clearerr(f);
  std::fseek(f, start, SEEK_SET);
  if (!ok) return false;
  header.width = b.width;
  header.height = b.height;
  header.channels = b.alpha.mask != 0 ? 4 : 3;
  return true;
}

bool bmp_read(std::FILE* f, int64_t file_size, PictureRows& out) {
  const long start = std::ftell(f);
  BmpLayout b;
  std::array<uint32_t, 256> palette{};
  if (start < 0 || !read_layout(f, start, file_size, b) || out.width != b.width ||
      out.height != b.height || (b.bits <= 8 && !read_palette(f, start, file_size, b, palette)) ||
      std::fseek(f, start + long(b.data_offset), SEEK_SET) != 0)
    return false;
  Converter c{b, palette, channel_table(b.red, 0), channel_table(b.green, 0),
              channel_table(b.blue, 0), channel_table(b.alpha, 255)};
  if (b.compression == BI_RLE8 || b.compression == BI_RLE4) {
    read_runs(f, file_size - b.data_offset, c, out);
    return true;
  }
  return read_rows(f, c, out);
}
