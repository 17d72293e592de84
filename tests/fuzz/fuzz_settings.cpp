// Any bytes as "editor.ini": loading must give values a save can write, and what a save writes
// must read back as the same values and be written again byte for byte. The first load may
// hold more digits than the file keeps (it keeps seven significant ones), so it is compared
// with the second through the text a save writes for it.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "editor/model/model.h"
#include "editor/model/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Values {
  float f32[19];
  uint32_t gridColor;
  int16_t layersMode;
  bool operator==(const Values&) const = default;
};

float* const kFloats[19] = {
    &MapWidth,          &MapHeight,          &ShowGrid,           &ShowComments,
    &CommentDelay,      &MouseMode,          &WallHeightFrom,     &WallHeightTo,
    &WallTextureSpan,   &WallTextureEffect,  &CeilingHeightFrom,  &CeilingHeightTo,
    &CeilingTextureSpan, &CeilingTextureEffect, &FloorHeightFrom, &FloorHeightTo,
    &FloorTextureSpan,  &FloorTextureEffect, &CopyInsertMode,
};

Values Current() {
  Values v{};
  for (int i = 0; i < 19; ++i) v.f32[i] = *kFloats[i];
  v.gridColor = GridColor;
  v.layersMode = LayersMode;
  return v;
}

// Every setting to a value no file gives by itself, so a row the load skipped shows.
void Scramble() {
  for (float* f : kFloats) *f = -12345.5f;
  GridColor = 12345;
  LayersMode = -12345;
}

std::string ReadSettingsFile() {
  std::ifstream in("editor.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Values LoadScrambled() {
  Scramble();
  LoadSettings();
  return Current();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::Start(argc, argv, "fuzz_settings", 64, 64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::RunBegin();
  fuzz_support::WriteInput("editor.ini", data, size);
  try {
    const Values first = LoadScrambled();
    for (float f : first.f32)
      if (!std::isfinite(f)) std::abort();
    if (!(MapWidth >= 1 && MapWidth <= 999 && MapHeight >= 1 && MapHeight <= 999)) std::abort();
    SaveSettings();
    const std::string firstText = ReadSettingsFile();
    const Values second = LoadScrambled();
    SaveSettings();
    if (ReadSettingsFile() != firstText) std::abort();
    if (LoadScrambled() != second) std::abort();
    if (!error_log().empty()) std::abort();  // the file is there and readable: nothing to report
  } catch (const ProgramEnded&) {
    std::abort();
  }
  fuzz_support::RunEnd();
  return 0;
}
