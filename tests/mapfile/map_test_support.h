// Helpers shared by the map file and editor model tests: a fresh current folder per test and
// a byte builder for hand-made map files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

class MapFolderTest : public TempFolder {
 protected:
  static void WriteFile(const std::string& path, const std::string& bytes) { write_file(path, bytes); }
  static std::string ReadFile(const std::string& path) { return read_file(path); }
};

// Little-endian bytes, written by hand so the tests do not lean on the writer under test.
struct Bytes {
  std::string s;
  Bytes& i32(int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(u >> (8 * i)));
    return *this;
  }
  Bytes& raw(const std::string& text) {
    s += text;
    return *this;
  }
};

inline int32_t I32At(const std::string& s, size_t offset) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(s[offset + i])) << (8 * i);
  return static_cast<int32_t>(u);
}

// A well-formed map: textures given by name and content, w by h, layers in file order.
inline std::string MakeMap(const std::vector<std::pair<std::string, std::string>>& textures,
                           int32_t cell_count, int32_t w, int32_t h,
                           const std::vector<int32_t>& wall, const std::vector<int32_t>& floor,
                           const std::vector<int32_t>& ceiling) {
  int64_t names = 0, data = 0;
  for (auto& t : textures) {
    names += t.first.size();
    data += t.second.size();
  }
  int64_t n = textures.size();
  Bytes b;
  b.raw("MAP3D").i32(n).i32(cell_count).i32(21 + 8 * n + names).i32(21 + 8 * n + names + data);
  for (auto& t : textures) b.i32(t.first.size());
  for (auto& t : textures) b.i32(t.second.size());
  for (auto& t : textures) b.raw(t.first);
  for (auto& t : textures) b.raw(t.second);
  b.i32(w).i32(h);
  for (auto* layer : {&wall, &floor, &ceiling})
    for (int32_t v : *layer) b.i32(v);
  return b.s;
}

// A map of `n` textures on a w by h grid: the first of `texture_size` bytes that begin with
// `texture_head`, the others empty places. Every other byte of it (the rest of the texture, the
// empty places' entries, every layer value: 0) is left as a hole in the file, so that a map of
// gigabytes takes no room on the disk and no time to write.
inline void WriteSparseMap(const std::string& path, int64_t n, const std::string& name,
                           const std::string& texture_head, int64_t texture_size, int32_t w,
                           int32_t h) {
  const int64_t texture_at = 21 + 8 * n + int64_t(name.size()), grid_at = texture_at + texture_size;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto put = [&out](int64_t at, const std::string& bytes) {
    out.seekp(at);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  };
  put(0, Bytes().raw("MAP3D").i32(n).i32(0).i32(texture_at).i32(grid_at).i32(name.size()).s);
  put(21 + 4 * n, Bytes().i32(texture_size).s);
  put(21 + 8 * n, name + texture_head);
  put(grid_at, Bytes().i32(w).i32(h).s);
  out.close();
  std::filesystem::resize_file(path, static_cast<uintmax_t>(grid_at + 8 + 12 * int64_t(w) * h));
}

// Maps that ask for more memory than a test leaves (kHugeMemoryLeft: more than any table of a
// small map needs), each where the map's sizes decide an allocation: the grid, one texture's
// bytes, the directory. WriteSparseMap writes them without taking the room.
constexpr size_t kHugeMemoryLeft = size_t(64) << 20;
struct HugeMap {
  const char* what;
  int64_t textures;
  int64_t texture_size;  // 0: the size of a small picture
  int32_t w, h;
};
inline constexpr HugeMap kHugeMaps[] = {
    {"a grid of 12000 by 12000 cells", 1, 0, 12000, 12000},
    {"a texture of 1.9 GB", 1, 1900000000, 1, 1},
    {"a directory of two million textures", 2000000, 0, 1, 1},
};
