/*
 * Points picture readers at their destination. At the same size, picture_row returns the
 * destination row itself. When scaled, `columns` and `rows` are filled by span_map, and each kept
 * row is decoded into `scratch`. picture_row_done then samples that row into every destination row
 * mapped to it.
 */
#include "platform/images/picture_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/images/raster.h"

void picture_rows_full(PictureRows& out, uint32_t* pixels, int width, int height) {
  out = PictureRows{};
  out.pixels = pixels;
  out.dest_width = out.width = width;
  out.dest_height = out.height = height;
}

void picture_rows_scaled(PictureRows& out, uint32_t* pixels, int dest_width, int dest_height,
                         int width, int height) {
  out = PictureRows{};
  out.pixels = pixels;
  out.dest_width = dest_width;
  out.dest_height = dest_height;
  out.width = width;
  out.height = height;
  span_map(out.columns, 0, dest_width - 1, dest_width, width, false, 0);
  span_map(out.rows, 0, dest_height - 1, dest_height, height, false, 0);
  out.scratch.assign(size_t(width), 0);
}

uint32_t* picture_row(PictureRows& out, int y) {
  if (y < 0 || y >= out.height) return nullptr;
  if (out.rows.empty()) return out.pixels + size_t(y) * size_t(out.dest_width);
  // Binary search relies on `rows` never decreasing; a row no destination row takes returns null.
  return std::binary_search(out.rows.begin(), out.rows.end(), y) ? out.scratch.data() : nullptr;
}

void picture_row_done(PictureRows& out, int y) {
  if (out.rows.empty()) return;
  auto first = std::lower_bound(out.rows.begin(), out.rows.end(), y);
  auto last = std::upper_bound(first, out.rows.end(), y);
  if (first == last) return;
  const size_t w = size_t(out.dest_width);
  // With rows {0,0,1,3} and y=0, `first` is index 0 and `last` is index 2, so destination row 0 is
  // sampled and then copied into row 1.
  uint32_t* row = out.pixels + size_t(first - out.rows.begin()) * w;
  for (size_t x = 0; x < w; ++x) row[x] = out.scratch[size_t(out.columns[x])];
  // A picture smaller than its preview gives the same row to several destination rows.
  for (auto it = first + 1; it != last; ++it)
    std::memcpy(out.pixels + size_t(it - out.rows.begin()) * w, row, w * sizeof(uint32_t));
}
