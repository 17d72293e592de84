// A fresh model in a fresh program folder, with a 1024 by 768 headless screen.
#pragma once

#include <filesystem>

#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "tests/mapfile/map_test_support.h"

// A small 24-bit BMP whose pixels depend on `seed`, so different textures differ in bytes.
inline std::string SmallBmp(int seed, int w = 2, int h = 2) {
  int row = (w * 3 + 3) & ~3;
  int data = row * h;
  Bytes b;
  b.raw("BM").i32(54 + data).i32(0).i32(54);
  b.i32(40).i32(w).i32(h);
  b.s += std::string("\x01\x00\x18\x00", 4);
  b.i32(0).i32(data).i32(2835).i32(2835).i32(0).i32(0);
  for (int y = 0; y < h; ++y) {
    std::string r(row, '\0');
    for (int x = 0; x < w * 3; ++x) r[x] = static_cast<char>(seed * 31 + y * 7 + x);
    b.raw(r);
  }
  return b.s;
}

class ModelTest : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ModelClear();
    MapWidth = 10;
    MapHeight = 8;
    ModelInit();
    screen_set(image_new(1024, 768));
    std::filesystem::create_directory("ico");
    std::filesystem::copy_file(std::string(RUN_DIR) + "/ico/warn.ico", "ico/warn.ico");
  }

  // A texture file in "TEXTURES", loaded and appended to the list; answers its handle.
  int32_t AddTexture(const std::string& name, int seed) {
    std::filesystem::create_directory("TEXTURES");
    WriteFile("TEXTURES/" + name, SmallBmp(seed));
    int32_t h = image_load("TEXTURES/" + name);
    array_redim_preserve(TextureList, TextureList.hi + 1);
    TextureList(TextureList.hi) = {h, "TEXTURES\\" + name};
    return h;
  }
  static int ValidImages() {
    int n = 0;
    for (Handle h = -2; h > -2000; --h) n += image_valid(h);
    return n;
  }
  void Paint(Grid2<int32_t>& grid, int x, int y, int32_t h) {
    grid(x, y) = h;
    CellKindGrid(x, y) = static_cast<int32_t>(CellKind(x, y));
  }
};
