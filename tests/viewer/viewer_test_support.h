// Shared by the viewer tests: a fresh world per test, grids from pictures, and vertex checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/control.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

class ViewerTest : public testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    error_log_clear();
    ViewerReset();
  }
};

// A wall grid from rows of text ('#' a wall, a digit that value, anything else 0), with the
// extra empty column and row that LoadWorld gives WallFlagGrid.
inline void WallsFromPicture(const std::vector<std::string>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  grid_redim(WallFlagGrid, 0, w, 0, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[y][x];
      WallFlagGrid(x, y) = c == '#' ? 1 : c >= '0' && c <= '9' ? c - '0' : 0;
    }
  MapColumns = static_cast<float>(w);
  MapRows = static_cast<float>(h);
}

// A real image file of one colour, made by the platform's writer ("png" or "bmp"), as bytes.
inline std::string ImageFileBytes(const std::string& extension, Color color, int size = 4) {
  const Handle image = image_new(size, size);
  const Handle previous = dest_get();
  dest_set(image);
  dest_clear(color);
  dest_set(previous);
  const std::string name = "made_for_test." + extension;
  image_save(name, image, 0, 0, size - 1, size - 1);
  image_free(image);
  std::ifstream in(name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::remove(name.c_str());
  return bytes;
}

struct Corner {
  float x, y, z;
};

inline void ExpectVertex(int i, Corner c) {
  const VertexRecord& v = VertexTable(i);
  EXPECT_FLOAT_EQ(v.X, c.x) << "vertex " << i;
  EXPECT_FLOAT_EQ(v.Y, c.y) << "vertex " << i;
  EXPECT_FLOAT_EQ(v.Z, c.z) << "vertex " << i;
}

inline void ExpectQuad(int first, Corner a, Corner b, Corner c, Corner d) {
  ExpectVertex(first, a);
  ExpectVertex(first + 1, b);
  ExpectVertex(first + 2, c);
  ExpectVertex(first + 3, d);
}
