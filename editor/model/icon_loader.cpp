// Icon files: header, directory, and frames stored either as a PNG stream or as an
// uncompressed bitmap (1, 4, 8, 24 or 32 bits a pixel).
#include "editor/model/icon_loader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/model/file_open_checked.h"
#include "editor/model/map_document.h"
#include "platform/platform.h"

namespace {

const char* const IconPngTempFile = "---png_extr_";
const unsigned char kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
const unsigned char kPngEnd[12] = {0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
constexpr int kBitmapHeaderBytes = 40;
constexpr size_t kCopyBlock = 65536;

struct IconFrameEntry {
  int16_t Width = 0;
  int16_t Height = 0;
  uint8_t ColorCount = 0;
  uint8_t BitDepth = 0;
  uint32_t DataSize = 0;
  int64_t DataPosition = 0;  // counted from 1; 64 bits so that no offset can wrap
  uint16_t ColorTotal = 0;
};

// The listing of all frames on display page 0 (frame 0).
struct Listing {
  bool open = false;
  int row = 0;
  int framesOnPage = 0;
};

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

IconFrameEntry DirectoryEntry(const unsigned char* e) {
  IconFrameEntry f;
  f.Width = e[0];
  f.Height = e[1];
  f.ColorCount = e[2];
  f.BitDepth = e[6];
  f.DataSize = le32(e + 8);
  f.DataPosition = int64_t(le32(e + 12)) + 1;
  f.ColorTotal = f.ColorCount == 0 ? 256 : f.ColorCount;
  return f;
}

// Entries first to last, read in one piece; entries past the end of the file read as zeros.
// Only the entries used are read: a directory may claim 32,767 of them.
void ReadDirectory(int n, int first, int last, Array1<IconFrameEntry>& table) {
  array_redim(table, first, last);
  std::string bytes = file_get_string(n, 7 + int64_t(first - 1) * 16, size_t(last - first + 1) * 16);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (int i = first; i <= last; ++i) table(i) = DirectoryEntry(p + size_t(i - first) * 16);
}

[[noreturn]] void RefuseFile(int n) {
  file_close(n);
  text_print("unknown format!");
  program_halt();
}

int PaletteEntries(int depth) {
  switch (depth) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Bits a stored pixel takes, 0 for depths whose pixels are not decoded.
int PixelBits(int depth) {
  switch (depth) {
    case 1: case 4: case 8: case 24: case 32: return depth;
    case 0: return 32;
    default: return 0;
  }
}

// Icon bitmaps pad every row to whole 4-byte groups.
int64_t RowBytes(int width, int depth) { return (int64_t(width) * PixelBits(depth) + 31) / 32 * 4; }

int64_t BitmapBytes(const IconFrameEntry& f) {
  int w = f.Width == 0 ? 256 : f.Width;
  int h = f.Height == 0 ? 256 : f.Height;
  return kBitmapHeaderBytes + 4 * int64_t(PaletteEntries(f.BitDepth)) + RowBytes(w, f.BitDepth) * h;
}

// Nothing of a frame may be taken from outside the file: its offset, its stated size and,
// for a bitmap, the bytes its pixels need must all lie inside.
bool FrameInsideFile(int n, const IconFrameEntry& f) {
  int64_t length = file_length(n);
  int64_t offset = f.DataPosition - 1;
  return offset < length && offset + int64_t(f.DataSize) <= length;
}

bool BitmapInsideFile(int n, const IconFrameEntry& f) {
  return f.DataPosition - 1 + BitmapBytes(f) <= file_length(n);
}

bool StartsWithPngSignature(int n) {
  int64_t mark = file_position(n);
  unsigned char sig[8];
  file_get(n, 0, sig, sizeof sig);
  if (std::memcmp(sig, kPngSignature, sizeof sig) == 0) return true;
  file_seek(n, mark);
  return false;
}

// Position just after the first end chunk at or after `start`, or 0 when the file has none.
int64_t FindPngEnd(int n, int64_t start) {
  const std::string end(reinterpret_cast<const char*>(kPngEnd), sizeof kPngEnd);
  int64_t length = file_length(n);
  for (int64_t p = start; p + 11 <= length;) {
    size_t take = size_t(std::min<int64_t>(int64_t(kCopyBlock) + 11, length - p + 1));
    std::string block = file_get_string(n, p, take);
    size_t at = block.find(end);
    if (at != std::string::npos) return p + int64_t(at) + 12;
    p += int64_t(take) - 11;
  }
  return 0;
}

// The bytes of a PNG frame, start to end.
std::vector<uint8_t> FrameBytes(int n, int64_t start, int64_t end) {
  std::vector<uint8_t> bytes;
  for (int64_t p = start; p < end;) {
    size_t take = size_t(std::min<int64_t>(int64_t(kCopyBlock), end - p));
    const std::string block = file_get_string(n, p, take);
    bytes.insert(bytes.end(), block.begin(), block.end());
    p += int64_t(take);
  }
  return bytes;
}

// The frame's bytes as the temporary file, made new in the program's folder, which is held
// while the file stands. A file left there by an earlier run (a regular file of one name) is
// removed first; anything else under the name (a link, whether or not it leads anywhere, a
// second name of someone's file, a folder) is left as it stands, and the file made under the
// next numbered name, as Save's temporary file is. "" when none could be made.
std::string MakeTempFile(HeldFolder& here, const std::vector<uint8_t>& bytes) {
  for (float number = 0;; number += 1) {
    const std::string name = NumberedFileName(IconPngTempFile, number);
    if (held_entry_kind(here, name) == ENTRY_FILE) held_remove(here, name);
    switch (held_file_write_new(here, name, bytes.data(), bytes.size())) {
      case NEW_FILE_MADE: return name;
      case NEW_FILE_FAILED: return "";
      case NEW_FILE_IN_USE: break;
    }
  }
}

void ReadPalette(int n, int depth, Handle image) {
  int entries = PaletteEntries(depth);
  for (int c = 0; c < entries; ++c) palette_color_set(c, Color(uint32_t(file_get_i32(n))), image);
}

// Plots pixel x of stored row `row`: the first stored row is the bottom row.
void PlotStored(int x, int row, int height, Color colour) { pixel_set(x, height - 1 - row, colour); }

void DecodeRow(const std::string& bytes, int depth, int width, int height, int row) {
  auto byte = [&](int i) { return uint8_t(bytes[size_t(i)]); };
  switch (depth) {
    case 1:
      for (int x = 0; x < width; x += 8) {
        std::string bits = ByteToBits(byte(x / 8));
        for (int b = 0; b < 8 && x + b < width; ++b)
          if (bits[size_t(b)] == '1') PlotStored(x + b, row, height, 1);
      }
      break;
    case 4:
      for (int x = 0; x < width; x += 2) {
        std::string bits = ByteToBits(byte(x / 2));
        PlotStored(x, row, height, Color(BitsToValue(bits.substr(0, 4))));
        if (x + 1 < width) PlotStored(x + 1, row, height, Color(BitsToValue(bits.substr(4, 4))));
      }
      break;
    case 8:
      for (int x = 0; x < width; ++x) PlotStored(x, row, height, byte(x));
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        int i = x * 3;
        PlotStored(x, row, height, 0xFF000000u | Color(byte(i + 2)) << 16 | Color(byte(i + 1)) << 8 | byte(i));
      }
      break;
    case 0:
    case 32:
      for (int x = 0; x < width; ++x)
        PlotStored(x, row, height, le32(reinterpret_cast<const unsigned char*>(bytes.data()) + size_t(x) * 4));
      break;
  }
}

void DecodePixels(int n, const IconFrameEntry& f) {
  if (PixelBits(f.BitDepth) == 0) return;
  size_t rowBytes = size_t(RowBytes(f.Width, f.BitDepth));
  for (int row = 0; row < f.Height; ++row)
    DecodeRow(file_get_string(n, 0, rowBytes), f.BitDepth, f.Width, f.Height, row);
}

Handle BuildBitmapFrame(int n, IconFrameEntry& f) {
  file_get_string(n, 0, kBitmapHeaderBytes);
  int mode = f.BitDepth >= 1 && f.BitDepth <= 8 ? IMAGE_256 : IMAGE_32;
  if (f.Width == 0) f.Width = 256;
  if (f.Height == 0) f.Height = 256;
  Handle image = image_new(f.Width, f.Height, mode);
  dest_set(image);
  ReadPalette(n, f.BitDepth, image);
  DecodePixels(n, f);
  return image;
}

Handle BuildPngFrame(int n, IconFrameEntry& f) {
  f.Width = 256;
  f.Height = 256;
  Handle decoded = LoadPngFrame(n);
  Handle copy = image_copy(decoded, IMAGE_32);
  if (decoded != -1) image_free(decoded);
  return copy;
}

Handle BuildFrame(int n, IconFrameEntry& f) {
  if (!FrameInsideFile(n, f)) RefuseFile(n);
  file_seek(n, f.DataPosition);
  if ((f.BitDepth == 24 || f.BitDepth == 32) && StartsWithPngSignature(n)) return BuildPngFrame(n, f);
  if (!BitmapInsideFile(n, f)) RefuseFile(n);
  return BuildBitmapFrame(n, f);
}

void WaitTwoSeconds() { key_wait(2); }

void ListingOpen(Listing& l) {
  dest_clear();
  text_print_at(300, 20, "    Image nr.   Width   Height    BPP    Color count");
  l.open = true;
  l.row = 40;
  l.framesOnPage = 0;
}

// Lays one frame out on the listing page and frees its image. false: the page is not a
// 32-bit screen and the listing ends.
bool ListFrame(Listing& l, int index, const IconFrameEntry& f, Handle image) {
  if (image_pixel_size(0) < 4) {
    text_print("LOADICO parameter is set as 0. This option is for view all frames in ICO and muss be used with 32 bit screen.");
    WaitTwoSeconds();
    if (image != 0) image_free(image);
    return false;
  }
  for (;;) {
    if (!l.open) ListingOpen(l);
    // A page too low for even one frame would ask for a key for ever: its first frame
    // is placed regardless.
    if (image_height(0) - (l.row + 10) >= 256 || l.framesOnPage == 0) break;
    text_print_at(50, l.row + 100, "Press key for view next...");
    key_wait();
    dest_clear();
    l.open = false;
  }
  // A PNG frame that did not decode has no image; handle 0 would be page 0 itself.
  if (image != 0) {
    image_put(image, 50, l.row);
    image_free(image);
  }
  l.row += f.Height + 10;
  ++l.framesOnPage;
  text_print_at(350, l.row - (f.Height + 5),
                "  " + number_text_f32(float(index)) + "      " + number_text_i16(f.Width) + "      " +
                    number_text_i16(f.Height) + "    " + number_text_u8(f.BitDepth) + "         " +
                    number_text_u16(f.ColorTotal));
  return true;
}

int32_t TooFewFrames(int n, const std::string& file, int16_t count, int16_t frame) {
  text_print("This file contains not so much images. File " + file + " contains " +
             number_text_f32(float(count)) + " " + "frames. Can not using frame" +
             number_text_i16(frame) + " ");
  WaitTwoSeconds();
  file_close(n);
  return 0;
}

}  // namespace

std::string ByteToBits(float value) {
  uint32_t v = uint32_t(to_i32(value)) & 0xFF;
  std::string bits(8, '0');
  for (int i = 0; i < 8; ++i)
    if (v & (0x80u >> i)) bits[size_t(i)] = '1';
  return bits;
}

float BitsToValue(const std::string& bits) {
  float sum = 0;
  int n = int(bits.size());
  for (int pos = 1; pos <= n; ++pos)
    sum += float(text_to_number(string_mid(bits, pos, 1)) * power(2, n - pos));
  return sum;
}

int32_t LoadPngFrame(int fileNumber) {
  int64_t start = file_position(fileNumber) - 8;
  int64_t end = FindPngEnd(fileNumber, start);
  if (end == 0) return -1;
  const std::vector<uint8_t> bytes = FrameBytes(fileNumber, start, end);
  HeldFolder here;
  const std::string made = folder_hold(".", here, HOLD_EXISTING) ? MakeTempFile(here, bytes) : "";
  // Decoded from the bytes in hand: the file's name is never opened again.
  Handle image = image_load_bytes(bytes.data(), bytes.size(), IMAGE_32);
  if (!made.empty()) held_remove(here, made);
  folder_release(here);
  return image;
}

int32_t LOADICO(const std::string& file, int16_t frame) {
  PLACE();
  int n = file_number_next();
  if (!file_exists(file)) {
    text_print("ICO loader error: file " + file + " not exist.");
    WaitTwoSeconds();
    program_halt();
  }
  // A file that could not be opened has been reported; its header counts as zeros.
  unsigned char header[6] = {};
  if (FileOpenChecked(file, FILE_BINARY, n)) file_get(n, 0, header, sizeof header);
  uint16_t reserved = uint16_t(header[0] | header[1] << 8);
  uint16_t type = uint16_t(header[2] | header[3] << 8);
  int16_t count = int16_t(header[4] | header[5] << 8);
  if (reserved != 0 || type != 1) RefuseFile(n);
  if (frame < 0) {
    file_close(n);
    return count;
  }
  if (frame > count) return TooFewFrames(n, file, count, frame);

  Listing listing;
  int first = frame >= 1 ? frame : 1;
  int last = frame >= 1 ? frame : count;
  Array1<IconFrameEntry> FrameTable;
  ReadDirectory(n, first, last, FrameTable);
  for (int i = first; i <= last; ++i) {
    Handle image = BuildFrame(n, FrameTable(i));
    dest_set(0);
    if (frame >= 1) {
      file_close(n);
      return image;
    }
    if (!ListFrame(listing, i, FrameTable(i), image)) break;
  }
  file_close(n);
  return 0;
}
