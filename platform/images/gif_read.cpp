// The GIF reader, through giflib: its LZW decoder keeps its own stack of at most 4,096 codes
// (no call per code), and it hands the picture over one row of palette indices at a time.
//
// The programs show a GIF's first frame, at the size of its logical screen, as ImageMagick shows
// that frame coalesced onto the screen: the frame at its offset, its transparent index at alpha
// 0 (keeping its colour), an index past the palette taken as its first colour, and the screen
// around the frame in the global palette's background colour (white when the frame has a
// palette of its own, as ImageMagick has it), transparent when the frame has a transparent
// index. A first frame of no pixels gives the background alone. A frame reaching past the
// screen, or data that ends before the frame's last row, refuses the picture; what may follow
// the last row (the data's end, the trailer) may be missing.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/images/picture_readers.h"

namespace {

constexpr int MOST_SIDE = 32768;

// What giflib reads from: the file, up to its end as it was measured. Once the frame's last
// row is decoded giflib reads on to the data's terminating empty block and fails when the file
// ends first: a file that ends right after its last data block, every row there, is read as if
// that block followed. Only while the last row is read: a missing block anywhere before it is
// data ending too soon, and an empty block in the middle of the codes is an error to giflib.
struct GifSource {
  std::FILE* f;
  int64_t left;
  bool last_row = false;
};

int read_source(GifFileType* gif, GifByteType* to, int size) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  if (source->last_row && source->left == 0 && size == 1) {
    source->last_row = false;
    to[0] = 0;
    return 1;
  }
  const size_t want = size_t(std::clamp<int64_t>(source->left, 0, std::max(size, 0)));
  const size_t got = want > 0 ? std::fread(to, 1, want, source->f) : 0;
  source->left -= int64_t(got);
  return int(got);
}

// The two versions of the format; giflib itself looks at "GIF" alone.
bool gif_signature(std::FILE* f) {
  char head[6] = {};
  const long mark = std::ftell(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::clearerr(f);
  std::fseek(f, mark, SEEK_SET);
  return got == sizeof head && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

GifFileType* gif_open(GifSource& source) {
  if (!gif_signature(source.f)) return nullptr;
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read_source, &error);
  if (gif != nullptr &&
      (gif->SWidth < 1 || gif->SWidth > MOST_SIDE || gif->SHeight < 1 || gif->SHeight > MOST_SIDE)) {
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  return gif;
}

struct FirstFrame {
  int transparent = -1;  // the palette index the frame does not draw
};

// Reads records up to the first frame's description; false when the file has none.
bool find_first_frame(GifFileType* gif, FirstFrame& frame) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    // The graphic control block: its size, flags, a delay of two bytes, the transparent index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
      frame.transparent = (block[1] & 1) ? block[4] : -1;
    while (block != nullptr)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
}

uint32_t argb(const GifColorType& c, uint32_t alpha) {
  return alpha << 24 | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
}

// The frame's colours by index, and the colour of the screen around it.
struct Colours {
  std::array<uint32_t, 256> by_index{};
  uint32_t background = 0;
};

bool colours_of(const GifFileType* gif, const FirstFrame& frame, Colours& colours) {
  const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  if (map == nullptr || map->ColorCount < 1) return false;
  const int count = std::min(map->ColorCount, 256);
  for (int i = 0; i < 256; ++i) {
    const uint32_t alpha = i == frame.transparent ? 0 : 255;
    colours.by_index[size_t(i)] = argb(map->Colors[i < count ? i : 0], alpha);
  }
  const uint32_t alpha = frame.transparent >= 0 ? 0 : 255;
  colours.background = 0x00FFFFFFu | alpha << 24;
  if (gif->Image.ColorMap == nullptr) {
    const int index = std::min(gif->SBackGroundColor, map->ColorCount - 1);
    colours.background = argb(map->Colors[index], alpha);
  }
  return true;
}

void background_row(PictureRows& out, int y, uint32_t colour) {
  if (uint32_t* row = picture_row(out, y)) {
    std::fill(row, row + out.width, colour);
    picture_row_done(out, y);
  }
}

// The frame row `n` of `height` read in order `i`: interlaced frames give every 8th row from
// the first, every 8th from the 5th, every 4th from the 3rd, then every 2nd from the 2nd.
int frame_row(int i, int height, bool interlaced) {
  if (!interlaced) return i;
  static const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = height > first[pass] ? (height - first[pass] + step[pass] - 1) / step[pass] : 0;
    if (i < rows) return first[pass] + i * step[pass];
    i -= rows;
  }
  return height;
}

bool read_frame(GifFileType* gif, GifSource& source, const Colours& colours, PictureRows& out) {
  const GifImageDesc& d = gif->Image;
  for (int y = 0; y < out.height; ++y)
    if (y < d.Top || y >= d.Top + d.Height) background_row(out, y, colours.background);
  std::vector<GifPixelType> indices(size_t(std::max(d.Width, 1)));
  for (int i = 0; i < d.Height && d.Width > 0; ++i) {
    source.last_row = i == d.Height - 1;
    if (DGifGetLine(gif, indices.data(), d.Width) == GIF_ERROR) return false;
    const int y = d.Top + frame_row(i, d.Height, d.Interlace);
    uint32_t* row = picture_row(out, y);
    if (row == nullptr) continue;
    std::fill(row, row + d.Left, colours.background);
    for (int x = 0; x < d.Width; ++x) row[d.Left + x] = colours.by_index[indices[size_t(x)]];
    std::fill(row + d.Left + d.Width, row + out.width, colours.background);
    picture_row_done(out, y);
  }
  return true;
}

bool frame_inside(const GifFileType* gif) {
  const GifImageDesc& d = gif->Image;
  return d.Left >= 0 && d.Top >= 0 && d.Width >= 0 && d.Height >= 0 &&
         int64_t(d.Left) + d.Width <= gif->SWidth && int64_t(d.Top) + d.Height <= gif->SHeight;
}

}  // namespace

bool gif_read_header(std::FILE* f, int64_t file_size, PictureHeader& header) {
  const long start = std::ftell(f);
  if (start < 0) return false;
  GifSource source{f, file_size};
  GifFileType* gif = gif_open(source);
  if (gif != nullptr) {
    header.width = gif->SWidth;
    header.height = gif->SHeight;
    header.channels = 4;
    int error = 0;
    DGifCloseFile(gif, &error);
  }
  std::clearerr(f);
  std::fseek(f, start, SEEK_SET);
  return gif != nullptr;
}

bool gif_read(std::FILE* f, int64_t file_size, PictureRows& out) {
  GifSource source{f, file_size};
  GifFileType* gif = gif_open(source);
  if (gif == nullptr) return false;
  FirstFrame frame;
  Colours colours;
  const bool ok = gif->SWidth == out.width && gif->SHeight == out.height &&
                  find_first_frame(gif, frame) && frame_inside(gif) &&
                  colours_of(gif, frame, colours) && read_frame(gif, source, colours, out);
  int error = 0;
  DGifCloseFile(gif, &error);
  return ok;
}
