// A walk over a JPEG file's segments before the decoder sees them: the decoder trusts what a
// Huffman table segment declares and which tables a scan names, and reads and writes out of
// bounds when either is wrong.
#pragma once
#include <cstdio>

enum JpegWalk {
  JPEG_HEADER,  // up to the frame header, all the decoder reads to tell the size
  JPEG_WHOLE,   // every segment and scan up to the end-of-image marker
};

// False for a JPEG file (open at its start) that the decoder must not see: a Huffman table
// whose code counts add up to more than the 256 codes a table holds, a scan that uses a
// Huffman table not defined before it, or any segment the decoder would refuse anyway. True
// for every file the decoder does not take as a JPEG. The position is kept.
bool jpeg_segments_sound(std::FILE* f, JpegWalk extent);
