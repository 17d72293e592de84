// One reader per picture format the programs read. Each takes a file open at its start
// (`file_size` bytes) and never ends the program: a file it cannot read whole is refused.
// Reading the header decodes nothing and allocates nothing that the file declares; reading the
// picture writes every row through `out` (images/picture_rows.h), which the caller has sized from the
// header, and fails for a file that turns out larger than its header said.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/images/picture_rows.h"

struct PictureHeader {
  int width = 0, height = 0;
  int channels = 0;  // what a pixel holds: 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
  // At most what the reader holds beside the rows while it reads the picture into a smaller
  // image: a progressive JPEG's coefficients of the whole picture, an interlaced PNG's rows kept
  // until its last pass. 0 for a reader that holds one row (the size of the picture's rows is
  // not counted here).
  int64_t reader_bytes = 0;
};

bool jpeg_read_header(std::FILE* f, int64_t file_size, PictureHeader& header);
bool jpeg_read(std::FILE* f, int64_t file_size, PictureRows& out);
bool png_read_header(std::FILE* f, int64_t file_size, PictureHeader& header);
bool png_read(std::FILE* f, int64_t file_size, PictureRows& out);
bool bmp_read_header(std::FILE* f, int64_t file_size, PictureHeader& header);
bool bmp_read(std::FILE* f, int64_t file_size, PictureRows& out);
bool gif_read_header(std::FILE* f, int64_t file_size, PictureHeader& header);
bool gif_read(std::FILE* f, int64_t file_size, PictureRows& out);
