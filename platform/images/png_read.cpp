// PNG through libpng, as ImageMagick decodes it: every colour type and depth made 8-bit BGRA
// (16-bit samples rounded, palettes, grey and the transparent colour expanded), the gamma
// chunk left unapplied. The library's error exit comes back here by longjmp; its warnings are
// about chunks that do not change the pixels and are not shown.
//
// Before the library sees the file, every chunk is walked and must lie within it, and the
// library keeps no chunk beyond the ones that make the pixels, each within a small limit: so
// nothing a file declares is allocated before its bytes are there.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/images/picture_readers.h"

namespace {

// Far more than a palette or a transparency chunk, the only chunks kept besides the header.
constexpr png_alloc_size_t CHUNK_LIMIT = 1 << 16;
constexpr png_uint_32 SIDE_LIMIT = 32768;  // no longer side is ever taken

[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore(png_structp, png_const_charp) {}

uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether every chunk, up to the end chunk or the end of the file, lies within the file.
bool chunks_within(std::FILE* f, int64_t file_size) {
  unsigned char head[8];
  int64_t at = 8;
  if (std::fseek(f, long(at), SEEK_SET) != 0) return false;
  while (at < file_size) {
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return false;
    const uint32_t length = be32(head);
    if (length > PNG_UINT_31_MAX || at + 12 + int64_t(length) > file_size) return false;
    if (head[4] == 'I' && head[5] == 'E' && head[6] == 'N' && head[7] == 'D') break;
    at += 12 + int64_t(length);
    if (std::fseek(f, long(length) + 4, SEEK_CUR) != 0) return false;
  }
  return std::fseek(f, 0, SEEK_SET) == 0;
}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// Chunks the library would otherwise read and keep: none of them changes the pixels.
const png_byte IGNORED[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                           "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";

bool reader_start(Reader& r, std::FILE* f) {
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  png_set_user_limits(r.png, SIDE_LIMIT, SIDE_LIMIT);
  png_set_chunk_malloc_max(r.png, CHUNK_LIMIT);
  png_set_chunk_cache_max(r.png, 64);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, IGNORED, int(sizeof IGNORED / 5));
  png_init_io(r.png, f);
  return true;
}

void reader_end(Reader& r) { png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr); }

bool header_into(Reader& r, PictureHeader& header) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_info(r.png, r.info);
  header.width = int(png_get_image_width(r.png, r.info));
  header.height = int(png_get_image_height(r.png, r.info));
  header.channels = png_get_channels(r.png, r.info);
  // An interlaced picture read into a smaller one keeps a whole row for each row it shows.
  if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE)
    header.reader_bytes = int64_t(header.width) * header.height * 4;
  return true;
}

// Whatever the file stores, rows come out as B, G, R, A bytes of 8 bits.
void transforms(Reader& r) {
  png_set_expand(r.png);  // palette, grey below 8 bits, the transparent colour as alpha
  png_set_scale_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(r.png);
}

// What the rows are read into besides the destination; the caller's, since the library's
// error exit jumps past the functions that fill them.
struct Spare {
  std::vector<uint32_t> rows;
  std::vector<int> slot;  // interlaced previews: where each picture row is kept, or -1
};

// An interlaced picture adds to each row pass after pass, so a preview keeps, beside it, a
// whole row for each row it shows, and hands them over once the last pass is done.
bool interlaced_into(Reader& r, PictureRows& out, int passes, Spare& spare) {
  const size_t width = size_t(out.width);
  std::vector<int>& slot = spare.slot;
  std::vector<uint32_t>& kept = spare.rows;
  slot.assign(size_t(out.height), -1);
  int count = 0;
  for (int y = 0; y < out.height; ++y)
    if (picture_row(out, y)) slot[size_t(y)] = count++;
  kept.assign(size_t(count + 1) * width, 0);  // the last one takes the rows nobody shows
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < out.height; ++y) {
      const int s = slot[size_t(y)] < 0 ? count : slot[size_t(y)];
      png_read_row(r.png, reinterpret_cast<png_bytep>(kept.data() + size_t(s) * width), nullptr);
    }
  for (int y = 0; y < out.height; ++y) {
    if (slot[size_t(y)] < 0) continue;
    uint32_t* to = picture_row(out, y);
    const uint32_t* from = kept.data() + size_t(slot[size_t(y)]) * width;
    std::copy(from, from + width, to);
    picture_row_done(out, y);
  }
  return true;
}

bool rows_into(Reader& r, PictureRows& out, Spare& spare) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_info(r.png, r.info);
  if (int(png_get_image_width(r.png, r.info)) != out.width ||
      int(png_get_image_height(r.png, r.info)) != out.height)
    return false;
  transforms(r);
  const int passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != size_t(out.width) * 4) return false;
  if (passes > 1 && !out.rows.empty()) return interlaced_into(r, out, passes, spare);
  spare.rows.assign(size_t(out.width), 0);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < out.height; ++y) {
      uint32_t* to = picture_row(out, y);
      png_read_row(r.png, reinterpret_cast<png_bytep>(to ? to : spare.rows.data()), nullptr);
      if (to && pass == passes - 1) picture_row_done(out, y);
    }
  return true;
}

}  // namespace

bool png_read_header(std::FILE* f, int64_t file_size, PictureHeader& header) {
  Reader r;
  const bool ok = chunks_within(f, file_size) && reader_start(r, f) && header_into(r, header);
  reader_end(r);
  return ok;
}

bool png_read(std::FILE* f, int64_t file_size, PictureRows& out) {
  Reader r;
  Spare spare;
  bool ok = false;
  try {
    ok = chunks_within(f, file_size) && reader_start(r, f) && rows_into(r, out, spare);
  } catch (const std::bad_alloc&) {
  }
  reader_end(r);
  return ok;
}
