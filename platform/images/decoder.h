// The one door to the picture readers: everything that reads a picture file goes through here,
// so which formats are read, and how safely, is decided in one place. The formats are JPEG
// (libjpeg-turbo), PNG (libpng), BMP and GIF, told apart by their first bytes; other bytes
// do not decode.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/images/picture_readers.h"

enum PictureFormat { PICTURE_NONE, PICTURE_JPEG, PICTURE_PNG, PICTURE_BMP, PICTURE_GIF };

// The format of the file by its magic number; the file is left at its start.
PictureFormat picture_format(std::FILE* f);
// The size and channel count the file's header declares, read without decoding anything.
bool picture_header(std::FILE* f, int64_t file_size, PictureFormat format, PictureHeader& header);
// Decodes the file's picture into `out`, sized from its header; false when the file does not
// decode whole. Both start from the file's start, wherever it was left.
bool picture_read(std::FILE* f, int64_t file_size, PictureFormat format, PictureRows& out);
