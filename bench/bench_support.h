// What the benchmarks share: the frame size, the memcpy yardstick they are measured beside,
// a small picture file to write, a fully painted map, the throw-away folder they work in, and
// the peak resident memory of a child process.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/model/model.h"
#include "platform/platform.h"

namespace bench {

constexpr int FrameW = 1024, FrameH = 768;

// A memcpy of `bytes` bytes a pass: no code that moves as many can do much better.
inline void MemcpyLoop(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// One 1024x768 frame of 32-bit pixels.
inline void FrameMemcpy(benchmark::State& state) {
  MemcpyLoop(state, size_t(FrameW) * FrameH * sizeof(uint32_t));
}

// The bytes of a `w` by `h` 24-bit BMP file whose pixels depend on `seed`.
inline std::string SmallBmp(int seed, int w = 16, int h = 16) {
  const int row = (w * 3 + 3) / 4 * 4, data = row * h;
  std::string b = "BM";
  auto i32 = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(uint32_t(v) >> (8 * i)));
  };
  i32(54 + data), i32(0), i32(54), i32(40), i32(w), i32(h);
  b += std::string("\x01\x00\x18\x00", 4);
  i32(0), i32(data), i32(2835), i32(2835), i32(0), i32(0);
  for (int i = 0; i < data; ++i) b.push_back(static_cast<char>(seed * 13 + i));
  return b;
}

// An opaque picture whose pixels all differ.
inline Handle Pattern(int w, int h, uint32_t seed) {
  const Handle image = image_new(w, h);
  uint32_t* p = image_pixels(image);
  for (int i = 0; i < w * h; ++i) p[i] = 0xFF000000u | ((uint32_t(i) * 2654435761u + seed) >> 8);
  return image;
}

// A texture list of seven 64 by 64 pictures and every cell of the grids painted: the floor
// with the third, and with `layers` 3 also the wall with the first and the ceiling with the
// second.
inline void PaintEveryCell(int layers) {
  array_redim(TextureList, 0, 6);
  for (int i = 0; i <= 6; ++i) TextureList(i) = {Pattern(64, 64, i * 977), "TEXTURES\\t.png"};
  const int32_t wall = TextureList(0).Handle, ceiling = TextureList(1).Handle,
                floor = TextureList(2).Handle;
  for (int r = 0; r <= array_ubound(FloorGrid, 2); ++r)
    for (int c = 0; c <= array_ubound(FloorGrid, 1); ++c) {
      FloorGrid(c, r) = floor;
      if (layers == 3) {
        WallGrid(c, r) = wall;
        CeilingGrid(c, r) = ceiling;
      }
      CellKindGrid(c, r) = static_cast<int32_t>(CellKind(c, r));
    }
}

// Makes a new empty folder "/tmp/<name>_XXXXXX" and makes it current: the bench writes only
// there, so runs side by side do not meet. "" when no folder could be made.
inline std::string EnterTempFolder(const std::string& name) {
  std::string pattern = "/tmp/" + name + "_XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  std::filesystem::current_path(pattern);
  return pattern;
}

// Leaves the folder EnterTempFolder made and removes it with all it holds.
inline void LeaveTempFolder(const std::string& folder) {
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
}

inline long PeakOfThisProcessKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Runs this program again with `variable`=`what` and answers the peak (VmHWM) the child
// prints; the benchmark shows it as peak_MB. A fresh process, so that no peak the benchmark
// itself reached is counted.
inline void MeasureChild(benchmark::State& state, const char* variable, const std::string& what) {
  const std::string command =
      "env " + std::string(variable) + "=" + what + " /proc/" + std::to_string(getpid()) + "/exe";
  long peak_kb = -1;
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%ld", &peak_kb) != 1) peak_kb = -1;
    if (child && pclose(child) != 0) peak_kb = -1;
  }
  if (peak_kb < 0) state.SkipWithError("the child process did not report its peak");
  state.counters["peak_MB"] = double(peak_kb) / 1024.0;
}

}  // namespace bench
