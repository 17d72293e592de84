// Picture files built byte by byte for the decoder tests, so that each test shows exactly the
// bytes a fault or a format needs.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace image_bytes {

struct Out {
  std::string s;
  Out& u8(unsigned v) {
    s += char(v);
    return *this;
  }
  Out& le16(unsigned v) { return u8(v & 255).u8(v >> 8 & 255); }
  Out& le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
  Out& be16(unsigned v) { return u8(v >> 8 & 255).u8(v & 255); }
  Out& be32(uint32_t v) { return u8(v >> 24).u8(v >> 16 & 255).u8(v >> 8 & 255).u8(v & 255); }
  Out& raw(const std::string& bytes) {
    s += bytes;
    return *this;
  }
};

// Bytes written as a string literal, zero bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A BMP with a 40-byte header, the given palette (0xRRGGBB), compression and pixel data.
inline std::string Bmp(int w, int h, int bits, int compression, const std::vector<uint32_t>& palette,
                       const std::string& data) {
  const uint32_t offset = 54 + 4 * uint32_t(palette.size());
  Out o;
  o.raw("BM").le32(offset + uint32_t(data.size())).le32(0).le32(offset).le32(40).le32(w).le32(h);
  o.le16(1).le16(bits).le32(compression).le32(uint32_t(data.size())).le32(2835).le32(2835);
  o.le32(uint32_t(palette.size())).le32(0);
  for (uint32_t c : palette) o.u8(c & 255).u8(c >> 8 & 255).u8(c >> 16 & 255).u8(0);
  return o.raw(data).s;
}

// Uncompressed palette rows (top row first in `rows`) as a BMP stores them: bottom row first,
// each padded to four bytes.
inline std::string PaletteRows(const std::vector<std::vector<int>>& rows, int bits) {
  std::string data;
  for (size_t r = rows.size(); r-- > 0;) {
    std::string row;
    const std::vector<int>& indices = rows[r];
    for (size_t x = 0; x < indices.size(); ++x) {
      if (bits == 8) row += char(indices[x]);
      else if (x % 2 == 0) row += char(indices[x] << 4);
      else row.back() = char(row.back() | indices[x]);
    }
    while (row.size() % 4) row += '\0';
    data += row;
  }
  return data;
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
  Out o;
  o.be32(uint32_t(data.size())).raw(type).raw(data);
  std::string both = type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(both.data()), uInt(both.size()));
  return o.be32(uint32_t(crc)).s;
}

inline std::string Deflated(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
  packed.resize(size);
  return packed;
}

// A PNG of the given depth and colour type whose rows (filter byte included) are `rows`,
// its image data split into the given chunks (an empty first chunk among them, say), and
// the chunks `before_data` between its header and its data.
inline std::string Png(int w, int h, int depth, int colour, const std::string& rows,
                       const std::vector<size_t>& splits = {}, const std::string& before_data = "") {
  Out ihdr;
  ihdr.be32(w).be32(h).u8(depth).u8(colour).u8(0).u8(0).u8(0);
  std::string png = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", ihdr.s) + before_data;
  std::string data = Deflated(rows);
  size_t from = 0;
  for (size_t at : splits) {
    png += PngChunk("IDAT", data.substr(from, at - from));
    from = at;
  }
  png += PngChunk("IDAT", data.substr(from));
  return png + PngChunk("IEND", "");
}

// A one-component JPEG whose every 8x8 block is flat mid-grey, coded as tightly as the format
// allows: one-bit Huffman codes for "no change of DC" and for "end of block", both tables
// numbered 0 unless left out. A progressive file has only its first DC scan, one bit a block.
struct JpegShape {
  int width = 16, height = 16;
  bool progressive = false;
  bool dc_table = true, ac_table = true;
  std::string before_scan;  // segments between the tables and the scan
  std::string after_scan;   // segments and scans between the first scan and the end
  int coded_blocks = -1;    // the blocks the scan's bytes hold; -1: all of them
};

inline std::string JpegHuffmanTable(int table_class, int number, const std::vector<int>& counts,
                                    const std::string& symbols) {
  Out o;
  o.be16(0xFFC4).be16(2 + 17 + unsigned(symbols.size())).u8(table_class << 4 | number);
  for (int i = 0; i < 16; ++i) o.u8(i < int(counts.size()) ? counts[i] : 0);
  return o.raw(symbols).s;
}

inline std::string JpegScan(int dc, int ac, int start, int end, int bits_a_block, int blocks) {
  Out o;
  o.be16(0xFFDA).be16(8).u8(1).u8(1).u8(dc << 4 | ac).u8(start).u8(end).u8(0);
  return o.raw(std::string((size_t(blocks) * bits_a_block + 7) / 8, '\0')).s;
}

inline std::string Jpeg(const JpegShape& j) {
  const int blocks =
      j.coded_blocks >= 0 ? j.coded_blocks : (j.width + 7) / 8 * ((j.height + 7) / 8);
  Out o;
  o.be16(0xFFD8).be16(0xFFDB).be16(67).u8(0).raw(std::string(64, '\1'));
  o.be16(j.progressive ? 0xFFC2 : 0xFFC0).be16(11).u8(8).be16(j.height).be16(j.width);
  o.u8(1).u8(1).u8(0x11).u8(0);
  if (j.dc_table) o.raw(JpegHuffmanTable(0, 0, {1}, std::string(1, '\0')));
  if (j.ac_table) o.raw(JpegHuffmanTable(1, 0, {1}, std::string(1, '\0')));
  o.raw(j.before_scan);
  o.raw(j.progressive ? JpegScan(0, 0, 0, 0, 1, blocks) : JpegScan(0, 0, 0, 63, 2, blocks));
  return o.raw(j.after_scan).be16(0xFFD9).s;
}

// A GIF of one image filling its screen, with a two-colour table (black, white), whose
// pixels are the given LZW code stream (minimum code size 2).
inline std::string Gif(int w, int h, const std::string& lzw) {
  Out o;
  o.raw("GIF89a").le16(w).le16(h).u8(0x80).u8(0).u8(0).raw(std::string("\0\0\0\xff\xff\xff", 6));
  o.u8(0x2C).le16(0).le16(0).le16(w).le16(h).u8(0).u8(2);
  for (size_t at = 0; at < lzw.size(); at += 255) {
    const std::string block = lzw.substr(at, 255);
    o.u8(unsigned(block.size())).raw(block);
  }
  return o.u8(0).u8(0x3B).s;
}

// `pixels` pixels of colour 0 as LZW codes, each code the longest run the table holds, as
// tightly as the decoder allows: its table grows by one longer run a code up to 4096 codes,
// and a clear code comes before the decoder's count of codes passes its limit of 8192.
inline std::string LzwOneColour(int64_t pixels) {
  const int clear = 4, end = 5;
  std::string out;
  uint32_t bits = 0;
  int held = 0, size = 3, avail = 0, previous = 0;
  std::vector<int> code_of_run;  // by run length
  auto put = [&](int code) {
    bits |= uint32_t(code) << held;
    for (held += size; held >= 8; held -= 8, bits >>= 8) out += char(bits & 255);
  };
  auto restart = [&] {
    put(clear);
    size = 3;
    avail = clear + 2;
    previous = 0;
    code_of_run = {-1, 0};
  };
  restart();
  while (pixels > 0) {
    if (avail > 8000) restart();
    const int longest = int(code_of_run.size()) - 1;
    int run = int(std::min<int64_t>(longest, pixels)), code = code_of_run[run];
    // The code the decoder is about to add: the previous run and one pixel more.
    if (previous == longest && avail <= 4095 && previous + 1 <= pixels) {
      run = previous + 1;
      code = avail;
    }
    put(code);
    if (previous > 0) {
      if (previous + 1 > longest && avail <= 4095) code_of_run.push_back(avail);
      ++avail;
    }
    if ((avail & ((1 << size) - 1)) == 0 && avail <= 4095) ++size;
    previous = run;
    pixels -= run;
  }
  put(end);
  if (held > 0) out += char(bits & 255);
  return out;
}

}  // namespace image_bytes
