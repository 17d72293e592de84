// JPEG through libjpeg-turbo, as ImageMagick decodes it: the accurate integer DCT and the
// library's smooth upsampling. The library's error exits come back here by longjmp, and so
// does its first warning: every warning it gives is about corrupt or missing data, and such a
// file is refused rather than shown with made-up blocks.
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "platform/images/picture_readers.h"

namespace {

// More scans than any encoder writes; each one makes the library pass over every coefficient
// again, so a small file of empty scans would otherwise take minutes.
constexpr int MAX_SCANS = 500;

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

void message(j_common_ptr info, int level) {
  if (level < 0) fail(info);  // a warning: the data is corrupt or cut short
}

void silent(j_common_ptr) {}

void count_scans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > MAX_SCANS) fail(info);
}

struct Reader {
  jpeg_decompress_struct info{};
  Failure failure{};
  jpeg_progress_mgr progress{};
};

void reader_start(Reader& r, std::FILE* f) {
  r.info.err = jpeg_std_error(&r.failure.manager);
  r.failure.manager.error_exit = fail;
  r.failure.manager.emit_message = message;
  r.failure.manager.output_message = silent;
  jpeg_create_decompress(&r.info);
  r.progress.progress_monitor = count_scans;
  r.info.progress = &r.progress;
  jpeg_stdio_src(&r.info, f);
}

bool known_components(const jpeg_decompress_struct& info) {
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      return info.num_components == 1;
    case JCS_YCbCr:
    case JCS_RGB:
      return info.num_components == 3;
    case JCS_CMYK:
    case JCS_YCCK:
      return info.num_components == 4;
    default:
      return false;
  }
}

// A progressive file is read scan by scan into the 8x8 blocks of 16-bit coefficients of every
// component of the whole picture, each side of whole sampling units, as the library sizes them.
int64_t coefficient_bytes(const jpeg_decompress_struct& info) {
  auto round_up = [](int64_t n, int64_t unit) { return (n + unit - 1) / unit * unit; };
  int64_t bytes = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& k = info.comp_info[c];
    bytes += round_up(k.width_in_blocks, k.h_samp_factor) *
             round_up(k.height_in_blocks, k.v_samp_factor) * int64_t(sizeof(JBLOCK));
  }
  return bytes;
}

bool header_into(Reader& r, PictureHeader& header) {
  if (setjmp(r.failure.jump)) return false;
  if (jpeg_read_header(&r.info, TRUE) != JPEG_HEADER_OK || !known_components(r.info))
    return false;
  header.width = int(r.info.image_width);
  header.height = int(r.info.image_height);
  header.channels = r.info.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3;
  if (r.info.progressive_mode) header.reader_bytes = coefficient_bytes(r.info);
  return true;
}

// One level of ink over another, as ImageMagick composes CMYK into RGB.
inline uint32_t ink(uint32_t colour, uint32_t black) { return (colour * black + 127) / 255; }

// A row of CMYK samples as opaque ARGB pixels. The samples are taken as Adobe's files store
// them, inverted (255 for no ink), whether the file says so or not, as ImageMagick takes them.
void cmyk_row(const unsigned char* from, uint32_t* to, int width) {
  for (int x = 0; x < width; ++x, from += 4) {
    const uint32_t k = from[3];
    to[x] = 0xFF000000u | ink(from[0], k) << 16 | ink(from[1], k) << 8 | ink(from[2], k);
  }
}

bool rows_into(Reader& r, PictureRows& out, std::vector<unsigned char>& row) {
  if (setjmp(r.failure.jump)) return false;
  if (jpeg_read_header(&r.info, TRUE) != JPEG_HEADER_OK || !known_components(r.info) ||
      int(r.info.image_width) != out.width || int(r.info.image_height) != out.height)
    return false;
  const bool cmyk = r.info.num_components == 4;
  r.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  r.info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&r.info);
  // The row decoded when it goes nowhere (a preview leaves most rows out), or as CMYK.
  row.resize(size_t(out.width) * 4);
  while (r.info.output_scanline < r.info.output_height) {
    const int y = int(r.info.output_scanline);
    uint32_t* to = picture_row(out, y);
    JSAMPROW into = to && !cmyk ? reinterpret_cast<JSAMPROW>(to) : row.data();
    if (jpeg_read_scanlines(&r.info, &into, 1) != 1) return false;
    if (to && cmyk) cmyk_row(row.data(), to, out.width);
    if (to) picture_row_done(out, y);
  }
  jpeg_finish_decompress(&r.info);
  return true;
}

}  // namespace

bool jpeg_read_header(std::FILE* f, int64_t, PictureHeader& header) {
  Reader r;
  reader_start(r, f);
  const bool ok = header_into(r, header);
  jpeg_destroy_decompress(&r.info);
  return ok;
}

bool jpeg_read(std::FILE* f, int64_t, PictureRows& out) {
  Reader r;
  std::vector<unsigned char> row;
  reader_start(r, f);
  bool ok = false;
  try {
    ok = rows_into(r, out, row);
  } catch (const std::bad_alloc&) {
  }
  jpeg_destroy_decompress(&r.info);
  return ok;
}
