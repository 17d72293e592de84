// The image-file writer: a rectangle of an image to a PNG or BMP file, never replacing a file.
//
// PNG: 8 bits a channel, RGB, or RGBA when any pixel of the rectangle is not opaque; no
// row filter; the image data in one IDAT chunk compressed by the bound zlib (compressBound,
// compress2 at level 9); chunk checks by our own CRC-32. The written file is loaded back
// and compared; a file that does not give back the same pixels is deleted.
// BMP: bottom-up rows; 24-bit when every pixel is opaque, else 32-bit with a version 4
// header whose bit fields name the alpha byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_store.h"
#include "platform/images/raster.h"

namespace {

using CompressBoundFn = unsigned long (*)(unsigned long);
using Compress2Fn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long,
                            int);

struct Zlib {
  CompressBoundFn bound = nullptr;
  Compress2Fn compress2 = nullptr;
};

// Bound on first use; a missing library or function ends the program through library_*.
const Zlib& zlib() {
  static Zlib z = [] {
    Zlib b;
    int lib = library_load("zlib.dll");
    b.bound = reinterpret_cast<CompressBoundFn>(library_symbol(lib, "compressBound"));
    b.compress2 = reinterpret_cast<Compress2Fn>(library_symbol(lib, "compress2"));
    return b;
  }();
  return z;
}

const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t crc32_of(const unsigned char* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  const auto& t = crc_table();
  for (size_t i = 0; i < n; ++i) crc = t[(crc ^ p[i]) & 255] ^ (crc >> 8);
  return crc;
}

using Bytes = std::vector<unsigned char>;

void put_be32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}
void put_le32(Bytes& b, uint32_t v) {
  for (int s = 0; s <= 24; s += 8) b.push_back(static_cast<unsigned char>(v >> s));
}
void put_le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

void png_chunk(Bytes& out, const char* type, const Bytes& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32_of(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// The rectangle's pixels as ARGB, rows top to bottom.
struct Region {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  bool opaque = true;
};

bool png_encode(const Region& r, Bytes& out) {
  int channels = r.opaque ? 3 : 4;
  Bytes raw;
  raw.reserve(static_cast<size_t>(r.height) * (size_t(r.width) * channels + 1));
  for (int y = 0; y < r.height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < r.width; ++x) {
      uint32_t p = r.argb[static_cast<size_t>(y) * r.width + x];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
      if (channels == 4) raw.push_back(static_cast<unsigned char>(p >> 24));
    }
  }
  const Zlib& z = zlib();
  unsigned long packed_size = z.bound(static_cast<unsigned long>(raw.size()));
  Bytes packed(packed_size);
  if (z.compress2(packed.data(), &packed_size, raw.data(), static_cast<unsigned long>(raw.size()),
                  9) != 0)
    return false;
  packed.resize(packed_size);

  static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  out.assign(signature, signature + 8);
  Bytes header;
  put_be32(header, static_cast<uint32_t>(r.width));
  put_be32(header, static_cast<uint32_t>(r.height));
  header.push_back(8);                       // bits a channel
  header.push_back(r.opaque ? 2 : 6);        // RGB or RGBA
  header.push_back(0);                       // deflate
  header.push_back(0);                       // adaptive filtering
  header.push_back(0);                       // no interlace
  png_chunk(out, "IHDR", header);
  png_chunk(out, "IDAT", packed);
  png_chunk(out, "IEND", {});
  return true;
}

void bmp_encode(const Region& r, Bytes& out) {
  int bytes_per_pixel = r.opaque ? 3 : 4;
  size_t row_size = (size_t(r.width) * bytes_per_pixel + 3) & ~size_t(3);
  uint32_t header_size = r.opaque ? 40 : 108;
  uint32_t offset = 14 + header_size;
  uint32_t image_size = static_cast<uint32_t>(row_size * r.height);
  out.clear();
  out.push_back('B');
  out.push_back('M');
  put_le32(out, offset + image_size);
  put_le32(out, 0);
  put_le32(out, offset);
  put_le32(out, header_size);
  put_le32(out, static_cast<uint32_t>(r.width));
  put_le32(out, static_cast<uint32_t>(r.height));  // positive: bottom-up
  put_le16(out, 1);
  put_le16(out, static_cast<uint32_t>(bytes_per_pixel * 8));
  put_le32(out, r.opaque ? 0 : 3);  // BI_RGB, or BI_BITFIELDS
  put_le32(out, image_size);
  put_le32(out, 2835);  // 72 dots an inch
  put_le32(out, 2835);
  put_le32(out, 0);
  put_le32(out, 0);
  if (!r.opaque) {
    put_le32(out, 0x00FF0000);
    put_le32(out, 0x0000FF00);
    put_le32(out, 0x000000FF);
    put_le32(out, 0xFF000000);
    put_le32(out, 0x73524742);  // "sRGB"
    for (int i = 0; i < 12; ++i) put_le32(out, 0);  // end points and gammas, unused
  }
  for (int y = r.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < r.width; ++x) {
      uint32_t p = r.argb[static_cast<size_t>(y) * r.width + x];
      out.push_back(static_cast<unsigned char>(p));
      out.push_back(static_cast<unsigned char>(p >> 8));
      out.push_back(static_cast<unsigned char>(p >> 16));
      if (!r.opaque) out.push_back(static_cast<unsigned char>(p >> 24));
    }
    out.resize(start + row_size, 0);
  }
}

bool ends_with_nocase(const std::string& s, const char* tail) {
  std::string t(tail);
  if (s.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i]) return false;
  return true;
}

// Creates the file only when no file of that name exists. 1 written, 0 exists, -1 failed.
int write_new_file(const std::string& path, const Bytes& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return errno == EEXIST ? 0 : -1;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = ::close(fd) == 0 && done == bytes.size();
  if (!ok) ::unlink(path.c_str());
  return ok ? 1 : -1;
}

bool reads_back_the_same(const std::string& path, const Region& r) {
  int w = 0, h = 0;
  std::vector<uint32_t> back;
  if (!image_decode_file(path, w, h, back) || w != r.width || h != r.height) return false;
  for (size_t i = 0; i < back.size(); ++i) {
    uint32_t want = r.opaque ? (r.argb[i] | 0xFF000000) : r.argb[i];
    if (back[i] != want) return false;
  }
  return true;
}

}  // namespace

int image_save(const std::string& name, Handle image, double x1, double y1, double x2,
               double y2) {
  const Image* img = image_read_checked(image);
  if (!img) return 0;
  bool png = ends_with_nocase(name, ".PNG");
  if (!png && !ends_with_nocase(name, ".BMP")) return 0;

  // Corners in any order; a far corner at the image's width or height means its last
  // column or row; whatever else lies outside the image is cut off.
  PixelRect rect = rect_ordered(x1, y1, x2, y2);
  if (!rect_clip(rect, *img)) return 0;

  std::string path = path_resolve(name);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : 1;

  Region r;
  r.width = rect.x2 - rect.x1 + 1;
  r.height = rect.y2 - rect.y1 + 1;
  r.argb.reserve(static_cast<size_t>(r.width) * r.height);
  for (int y = rect.y1; y <= rect.y2; ++y)
    for (int x = rect.x1; x <= rect.x2; ++x) {
      uint32_t p = image_color_at(*img, x, y);
      if ((p >> 24) != 255) r.opaque = false;
      r.argb.push_back(p);
    }

  Bytes bytes;
  if (png) {
    if (!png_encode(r, bytes)) return 0;
  } else {
    bmp_encode(r, bytes);
  }
  int written = write_new_file(path, bytes);
  if (written == 0) return 1;
  if (written < 0) return 0;
  if (png && !reads_back_the_same(path, r)) {
    ::unlink(path.c_str());
    return 0;
  }
  return -1;
}
