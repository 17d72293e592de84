// The walk reads the segments exactly as the decoder does, marker by marker, so that the
// decoder never reaches a segment the walk has not checked: wherever the two could part, the
// decoder stops with an error of its own first. After a scan the decoder goes on at the first
// marker that is not a restart marker, or stops on an error sooner; the walk goes on there.
#include "platform/jpeg_check.h"

namespace {

constexpr int NO_MARKER = 0xFF;
constexpr int START_OF_IMAGE = 0xD8, END_OF_IMAGE = 0xD9, START_OF_SCAN = 0xDA;
constexpr int HUFFMAN_TABLES = 0xC4, QUANTISATION_TABLES = 0xDB, RESTART_INTERVAL = 0xDD;
constexpr int NUMBER_OF_LINES = 0xDC, COMMENT = 0xFE;
constexpr int MOST_CODES = 256;  // the symbols one Huffman table holds

struct Walk {
  std::FILE* f;
  bool ended = false;  // a read went past the end of the file
  bool dc_defined[4] = {};
  bool ac_defined[4] = {};
  int components = 0;
  bool progressive = false;
};

// Past the end the decoder reads zeros, and so does the walk.
int get8(Walk& w) {
  int c = std::getc(w.f);
  if (c != EOF) return c;
  w.ended = true;
  return 0;
}

int get16(Walk& w) {
  int high = get8(w);
  return high << 8 | get8(w);
}

bool skip(Walk& w, int count) {
  while (count-- > 0 && !w.ended) get8(w);
  return !w.ended;
}

// The next marker as the decoder finds it: NO_MARKER when the next byte is not 0xFF, else the
// byte after any run of 0xFF fill bytes.
int next_marker(Walk& w) {
  int x = get8(w);
  if (x != 0xFF) return NO_MARKER;
  while (x == 0xFF && !w.ended) x = get8(w);
  return x;
}

bool is_frame(int marker) { return marker >= 0xC0 && marker <= 0xC2; }
bool is_restart(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Each table: class and number, 16 code counts, then as many symbols as the counts add up to.
// The decoder builds a table before it checks the segment's length, so every table read
// counts, whatever the length says.
bool huffman_tables(Walk& w) {
  int left = get16(w) - 2;
  while (left > 0 && !w.ended) {
    const int q = get8(w), table_class = q >> 4, number = q & 15;
    if (table_class > 1 || number > 3) return false;
    int codes = 0;
    for (int i = 0; i < 16; ++i) codes += get8(w);
    if (codes > MOST_CODES || !skip(w, codes)) return false;
    (table_class == 0 ? w.dc_defined : w.ac_defined)[number] = true;
    left -= 17 + codes;
  }
  return left == 0 && !w.ended;
}

bool quantisation_tables(Walk& w) {
  int left = get16(w) - 2;
  while (left > 0 && !w.ended) {
    const int q = get8(w), precision = q >> 4, number = q & 15;
    if (precision > 1 || number > 3) return false;
    skip(w, precision ? 128 : 64);
    left -= precision ? 129 : 65;
  }
  return left == 0 && !w.ended;
}

// Any segment but a frame or a scan; false for one the decoder refuses.
bool segment(Walk& w, int marker) {
  if (marker == HUFFMAN_TABLES) return huffman_tables(w);
  if (marker == QUANTISATION_TABLES) return quantisation_tables(w);
  if (marker == RESTART_INTERVAL) return get16(w) == 4 && skip(w, 2);
  if ((marker >= 0xE0 && marker <= 0xEF) || marker == COMMENT) {
    const int length = get16(w);
    return length >= 2 && skip(w, length - 2);
  }
  return false;
}

bool frame(Walk& w, int marker) {
  const int length = get16(w);
  skip(w, 5);  // precision, height, width: the decoder checks them
  w.components = get8(w);
  if ((w.components != 1 && w.components != 3 && w.components != 4) ||
      length != 8 + 3 * w.components)
    return false;
  w.progressive = marker == 0xC2;
  return skip(w, 3 * w.components);
}

// The tables a scan decodes with: a sequential scan both of each component's; a progressive
// scan the DC table in a first DC pass, none in a DC refinement, the AC table in an AC pass.
bool scan(Walk& w) {
  const int length = get16(w), count = get8(w);
  if (count < 1 || count > 4 || count > w.components || length != 6 + 2 * count) return false;
  int dc[4], ac[4];
  for (int i = 0; i < count; ++i) {
    get8(w);  // the component, which the decoder looks up
    const int q = get8(w);
    dc[i] = q >> 4;
    ac[i] = q & 15;
    if (dc[i] > 3 || ac[i] > 3) return false;
  }
  const int start = get8(w);
  get8(w);  // the end of the spectral band
  const int high_bit = get8(w) >> 4;
  const bool uses_dc = !w.progressive || (start == 0 && high_bit == 0);
  const bool uses_ac = !w.progressive || start != 0;
  for (int i = 0; i < count; ++i)
    if ((uses_dc && !w.dc_defined[dc[i]]) || (uses_ac && !w.ac_defined[ac[i]])) return false;
  return !w.ended;
}

// The marker that ends a scan's entropy-coded bytes, or -1 at the end of the file: 0xFF
// followed by a zero byte is data, restart markers lie within the scan.
int scan_end(Walk& w) {
  for (;;) {
    if (get8(w) != 0xFF) {
      if (w.ended) return -1;
      continue;
    }
    int c = get8(w);
    while (c == 0xFF && !w.ended) c = get8(w);
    if (w.ended) return -1;
    if (c != 0 && !is_restart(c)) return c;
  }
}

bool walk(Walk& w, JpegWalk extent) {
  int m = next_marker(w);
  while (!is_frame(m)) {
    if (!segment(w, m)) return false;
    m = next_marker(w);
    while (m == NO_MARKER) {  // the decoder passes over padding between segments here
      if (w.ended) return false;
      m = next_marker(w);
    }
  }
  if (!frame(w, m)) return false;
  if (extent == JPEG_HEADER) return true;
  m = next_marker(w);
  while (m != END_OF_IMAGE) {
    if (w.ended) return false;
    if (m == START_OF_SCAN) {
      if (!scan(w) || (m = scan_end(w)) < 0) return false;
      continue;
    }
    if (m == NUMBER_OF_LINES) {
      if (get16(w) != 4) return false;
      get16(w);
    } else if (!segment(w, m)) {
      return false;
    }
    m = next_marker(w);
  }
  return true;
}

}  // namespace

bool jpeg_segments_sound(std::FILE* f, JpegWalk extent) {
  const long mark = std::ftell(f);
  Walk w{f};
  const bool sound = next_marker(w) != START_OF_IMAGE || walk(w, extent);
  std::clearerr(f);
  std::fseek(f, mark, SEEK_SET);
  return sound;
}
