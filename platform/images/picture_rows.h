// Where a picture reader puts the rows it decodes: straight into an image's own storage when the
// picture is kept at its size, or sampled into a smaller (or larger) image when only a preview is
// wanted, so that no reader ever needs a second buffer of the whole picture. Readers produce
// rows in whatever order their format stores them (bottom-up BMPs, interlaced GIFs), each row
// as ARGB pixels (0xAARRGGBB, which is B, G, R, A in memory on this little-endian system).
#pragma once
#include <cstdint>
#include <vector>

struct PictureRows {
  uint32_t* pixels = nullptr;  // the destination, dest_width * dest_height pixels
  int dest_width = 0, dest_height = 0;
  int width = 0, height = 0;  // the picture's own size, as its header declares it
  // Sampling, when the destination has another size: the picture's column for each destination
  // column and its row for each destination row (rows never decrease). Empty at the same size.
  std::vector<int> columns, rows;
  std::vector<uint32_t> scratch;  // the one row being decoded, when sampling
};

// Rows written straight into `pixels`, a picture of `width` by `height`.
void picture_rows_full(PictureRows& out, uint32_t* pixels, int width, int height);
// Rows of a `width` by `height` picture sampled into `pixels`, a `dest_width` by `dest_height`
// image, each destination pixel taking the picture's pixel nearest its centre (as a scaled put
// of the whole picture would show it).
void picture_rows_scaled(PictureRows& out, uint32_t* pixels, int dest_width, int dest_height,
                         int width, int height);
// Where the picture's row `y` (0 is the top) is to be written, `width` pixels; null when no
// destination row takes it, so the reader may skip converting it (it must still consume its
// bytes). At the same size this is the destination row itself, and what was written there
// before is still there (interlaced formats add to a row pass after pass).
uint32_t* picture_row(PictureRows& out, int y);
// Hands row `y`, written where picture_row said, over to the destination. Every row given by
// picture_row is handed over before the next one is asked for.
void picture_row_done(PictureRows& out, int y);
