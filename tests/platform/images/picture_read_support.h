// Calling a picture reader directly, at the picture's size or sampled to another, and holding
// its result beside ImageMagick's decoding of the same file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/images/picture_readers.h"
#include "platform/platform.h"
#include "tests/support/magick.h"

namespace picture_read {

using ReadHeader = bool (*)(std::FILE*, int64_t, PictureHeader&);
using Read = bool (*)(std::FILE*, int64_t, PictureRows&);

struct Picture {
  bool ok = false;  // false: the header or the pixels were refused
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // ARGB, top row first
};

// The file read by the reader into a picture of `width` by `height` (0: the picture's own size).
inline Picture ReadFile(const std::string& path, ReadHeader header_of, Read read, int width = 0,
                        int height = 0) {
  Picture p;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return p;
  std::fseek(f, 0, SEEK_END);
  const int64_t size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  PictureHeader header;
  if (header_of(f, size, header) && std::ftell(f) == 0) {
    p.width = width > 0 ? width : header.width;
    p.height = height > 0 ? height : header.height;
    p.pixels.assign(size_t(p.width) * size_t(p.height), 0xDEADBEEF);
    PictureRows out;
    if (width > 0)
      picture_rows_scaled(out, p.pixels.data(), width, height, header.width, header.height);
    else
      picture_rows_full(out, p.pixels.data(), header.width, header.height);
    p.ok = read(f, size, out);
  }
  std::fclose(f);
  return p;
}

// The picture as image_load gives it; not ok when it does not load.
inline Picture Loaded(const std::string& path) {
  Picture p;
  const Handle h = image_load(path);
  if (h == -1) return p;
  p.ok = true;
  p.width = image_width(h);
  p.height = image_height(h);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(pixel_get(h, x, y));
  image_free(h);
  return p;
}

// Each picture pixel nearest the centre of each of `width` by `height` pixels, as a preview
// samples it.
inline std::vector<uint32_t> Sampled(const Picture& p, int width, int height) {
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.push_back(p.pixels[size_t((2 * y + 1) * p.height / (2 * height)) * size_t(p.width) +
                             size_t((2 * x + 1) * p.width / (2 * width))]);
  return out;
}

// Decoded by ImageMagick as `convert FILE[0] OPTIONS rgba:-` shows it (OPTIONS e.g. "-coalesce"),
// as RGBA bytes: its 16-bit samples taken to 8 bits as it does for a picture of 8 bits or less
// (its "-depth 8" rounds wider samples another way).
inline bool MagickDecode(const std::string& path, const std::string& options, magick::Rgba& out) {
  out = magick::Rgba{};
  const std::string source = "'" + path + "[0]' " + options;
  FILE* p = popen((magick::Program() + " " + source + " -format '%w %h' info: 2>/dev/null").c_str(), "r");
  if (p == nullptr) return false;
  char buffer[64] = {};
  const size_t got = std::fread(buffer, 1, sizeof buffer - 1, p);
  if (pclose(p) != 0 || got == 0 || std::sscanf(buffer, "%d %d", &out.width, &out.height) != 2)
    return false;
  p = popen((magick::Program() + " " + source + " -depth 16 -endian MSB rgba:- 2>/dev/null").c_str(),
            "r");
  if (p == nullptr) return false;
  std::vector<uint8_t> wide(size_t(out.width) * size_t(out.height) * 8);
  const size_t read = std::fread(wide.data(), 1, wide.size(), p);
  for (size_t i = 0; i + 1 < wide.size(); i += 2) {
    const uint32_t q = uint32_t(wide[i]) << 8 | wide[i + 1];
    out.bytes.push_back(uint8_t(((q + 128) - ((q + 128) >> 8)) >> 8));
  }
  return pclose(p) == 0 && read == wide.size();
}

}  // namespace picture_read
