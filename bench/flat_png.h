// A received picture that is small as a file and large as pixels (an 8192x8192 PNG of one
// colour: about 80 KB when grey), and a map that carries eight grey ones.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "mapfile/mapfile.h"
#include "platform/platform.h"

namespace bench {

constexpr int GreySide = 8192, GreyTextureCount = 8;

using Compress2Fn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long,
                            int);
using Crc32Fn = unsigned long (*)(unsigned long, const unsigned char*, unsigned);

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

inline void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data,
              Crc32Fn crc32) {
  Put32(out, uint32_t(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Put32(out, uint32_t(crc32(0, typed.data(), unsigned(typed.size()))));
}

// An 8-bit PNG of `side` by `side` pixels of `channels` (1 grey, 3 RGB, 4 RGBA), all of one
// colour, compressed as far as zlib goes: `pixel` gives the channels' bytes, or every byte is
// 0x80 when it is empty.
inline std::vector<uint8_t> FlatPng(int channels = 1, int side = GreySide,
                                    const std::vector<uint8_t>& pixel = {}) {
  const int zlib = library_load("zlib.dll");
  auto compress2 = reinterpret_cast<Compress2Fn>(library_symbol(zlib, "compress2"));
  auto crc32 = reinterpret_cast<Crc32Fn>(library_symbol(zlib, "crc32"));
  const size_t row = size_t(side) * size_t(channels) + 1;
  std::vector<uint8_t> rows(row * size_t(side), 0x80);
  for (size_t y = 0; y < size_t(side); ++y) {
    rows[y * row] = 0;  // no filter
    if (pixel.size() == size_t(channels))
      for (size_t x = 1; x < row; ++x) rows[y * row + x] = pixel[(x - 1) % size_t(channels)];
  }
  unsigned long packed_size = (unsigned long)(rows.size() / 100);
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rows.data(), rows.size(), 9) != 0) return {};
  packed.resize(packed_size);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Put32(header, uint32_t(side));
  Put32(header, uint32_t(side));
  const uint8_t colour_type = channels == 1 ? 0 : channels == 3 ? 2 : 6;
  header.insert(header.end(), {8, colour_type, 0, 0, 0});
  PngChunk(png, "IHDR", header, crc32);
  PngChunk(png, "IDAT", packed, crc32);
  PngChunk(png, "IEND", {}, crc32);
  return png;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}

// The received map: a 4 by 2 grid whose walls use each texture once.
inline void WriteEightTextureMap(const std::string& path, const std::vector<uint8_t>& png) {
  std::vector<MapTextureData> textures;
  std::vector<int32_t> wall, empty(GreyTextureCount, -1);
  for (int i = 1; i <= GreyTextureCount; ++i) {
    textures.push_back({"grey" + std::to_string(i) + ".png", png});
    wall.push_back(i);
  }
  MapFileWrite(path, textures, 0, 4, 2, wall.data(), empty.data(), empty.data());
}

}  // namespace bench
