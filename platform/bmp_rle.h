// Run-length compressed palette BMPs (8 and 4 bits a pixel), which the image decoder does not
// read and common tools write by default for palette pictures.
#pragma once
#include <cstdio>

// Whether the file (open at its start) is a BMP that declares run-length compression; the
// position is kept.
bool bmp_rle_file(std::FILE* f);
// The size a run-length BMP declares; false when its header is not one this reader decodes.
// The position is kept.
bool bmp_rle_info(std::FILE* f, int& width, int& height);
// The whole picture as 8-bit RGBA, top row first, in a buffer from std::malloc; null when the
// header is refused or memory runs out. Pixels the runs leave out have the palette's first
// colour; runs past the end of a row are cut there, and data that ends early ends the picture.
unsigned char* bmp_rle_decode(std::FILE* f, int& width, int& height);
