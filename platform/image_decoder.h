// The one door to the picture decoder: everything that reads a picture file goes through here,
// so which formats are read, and how safely, is decided in one place. The formats are JPEG,
// PNG, GIF and BMP (run-length compressed ones too); other bytes do not decode.
#pragma once
#include <cstdint>
#include <cstdio>

// The size and channel count a picture file (open at its start, `file_size` bytes) declares,
// read from its header without decoding; the position is kept. False when the bytes are no
// picture the system reads.
bool image_file_info(std::FILE* f, int64_t file_size, int& width, int& height, int& channels);
// Decodes the whole file to 8-bit samples, `wanted` of them a pixel (1 to 4). The buffer is
// the caller's, freed with image_file_free; null when the file does not decode.
unsigned char* image_file_decode(std::FILE* f, int& width, int& height, int wanted);
// Decodes the whole file to 8-bit samples in the count the file itself holds, given in
// `channels`: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. Widening them is left to the caller, who
// can then do it straight into the picture's own storage. Freed with image_file_free.
unsigned char* image_file_decode_own(std::FILE* f, int& width, int& height, int& channels);
void image_file_free(unsigned char* pixels);
