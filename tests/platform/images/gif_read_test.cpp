// The GIF reader against ImageMagick's decoding of the same files, its first frame coalesced
// onto the logical screen (`convert 'F.gif[0]' -coalesce rgba:-`): files ImageMagick writes and
// files written here for what it does not write (local palettes, background indices, frames of
// their own size and place). Also the files it must refuse, the 4000 by 4000 one-colour picture
// whose codes the earlier decoder followed one call deeper each, previews, and image_load
// reading through the same reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/image_bytes.h"
#include "tests/platform/images/picture_read_support.h"
#include "tests/support/magick.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace image_bytes;
using picture_read::Picture;

// One frame of a GIF written here.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<int> indices;    // width * height, rows in order top to bottom
  std::vector<uint32_t> palette;  // local colours (0xRRGGBB); empty: the global ones
  int transparent = -1;        // -1: no graphic control block's transparent index
  bool interlaced = false;
};

GifFrame Frame(int left, int top, int width, int height, std::vector<int> indices,
               std::vector<uint32_t> palette = {}, int transparent = -1, bool interlaced = false) {
  return GifFrame{left, top, width, height, indices, palette, transparent, interlaced};
}

struct GifLayout {
  int width = 0, height = 0;
  std::vector<uint32_t> palette;  // global colours; empty: none
  int background = 0;
  std::vector<GifFrame> frames;
};

Out& ColourTable(Out& o, const std::vector<uint32_t>& colours, int size_bits) {
  for (size_t i = 0; i < (size_t(2) << size_bits); ++i) {
    const uint32_t c = i < colours.size() ? colours[i] : 0;
    o.u8(c >> 16 & 255).u8(c >> 8 & 255).u8(c & 255);
  }
  return o;
}

int SizeBits(size_t colours) {
  int bits = 0;
  while ((size_t(2) << bits) < colours) ++bits;
  return bits;
}

// Codes of 9 bits (a minimum code size of 8), a clear code before the table would grow, so
// every index is a code of its own.
std::string Lzw(const std::vector<int>& indices) {
  std::vector<int> codes = {256};
  for (size_t i = 0; i < indices.size(); ++i) {
    codes.push_back(indices[i]);
    if ((i + 1) % 250 == 0) codes.push_back(256);
  }
  codes.push_back(257);
  std::string bytes;
  uint32_t bits = 0;
  int held = 0;
  for (int code : codes) {
    bits |= uint32_t(code) << held;
    for (held += 9; held >= 8; held -= 8, bits >>= 8) bytes += char(bits & 255);
  }
  if (held > 0) bytes += char(bits & 255);
  Out o;
  o.u8(8);
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const std::string block = bytes.substr(at, 255);
    o.u8(unsigned(block.size())).raw(block);
  }
  return o.u8(0).s;
}

// Interlaced frames store rows every 8th from 0, every 8th from 4, every 4th from 2, then
// every 2nd from 1.
std::vector<int> InterlacedOrder(const GifFrame& f) {
  std::vector<int> out;
  for (auto [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
    for (int y = first; y < f.height; y += step)
      out.insert(out.end(), f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
  return out;
}

std::string HandGif(const GifLayout& s) {
  Out o;
  o.raw("GIF89a").le16(s.width).le16(s.height);
  const int global_bits = SizeBits(s.palette.size());
  o.u8(s.palette.empty() ? 0 : 0x80 | global_bits).u8(s.background).u8(0);
  if (!s.palette.empty()) ColourTable(o, s.palette, global_bits);
  for (const GifFrame& f : s.frames) {
    if (f.transparent >= 0) o.raw(Bytes("\x21\xf9\x04\x01\0\0")).u8(f.transparent).u8(0);
    o.u8(0x2C).le16(f.left).le16(f.top).le16(f.width).le16(f.height);
    const int local_bits = SizeBits(f.palette.size());
    o.u8((f.palette.empty() ? 0 : 0x80 | local_bits) | (f.interlaced ? 0x40 : 0));
    if (!f.palette.empty()) ColourTable(o, f.palette, local_bits);
    o.raw(Lzw(f.interlaced ? InterlacedOrder(f) : f.indices));
  }
  return o.u8(0x3B).s;
}

std::vector<int> Indices(int count, int modulo) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(i * 7 % modulo);
  return out;
}

const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFF00};

class GifRead : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ASSERT_TRUE(magick::Run("-size 23x13 -seed 7 plasma:fractal src.png"));
    // Alpha either full or none, as a GIF holds it.
    ASSERT_TRUE(magick::Run("src.png \\( -size 23x13 gradient:white-black \\) -alpha off "
                            "-compose copy_opacity -composite -channel A -threshold 50% +channel "
                            "srca.png"));
  }

  static Picture Read(const std::string& path, int width = 0, int height = 0) {
    return picture_read::ReadFile(path, gif_read_header, gif_read, width, height);
  }

  static void ExpectAsMagick(const std::string& what, const std::string& path) {
    magick::Rgba reference;
    ASSERT_TRUE(picture_read::MagickDecode(path, "-coalesce", reference)) << what;
    const Picture p = Read(path);
    ASSERT_TRUE(p.ok) << what;
    EXPECT_EQ(p.width, reference.width) << what;
    EXPECT_EQ(p.height, reference.height) << what;
    EXPECT_EQ(magick::MaxDifference(p.pixels, reference), 0) << what;
    const Picture loaded = picture_read::Loaded(path);
    EXPECT_TRUE(loaded.ok && loaded.pixels == p.pixels) << what << ": image_load";
  }
};

TEST_F(GifRead, EveryVariantImageMagickWritesDecodesAsItDoes) {
  const char* cases[] = {
      "src.png out.gif",
      "src.png -interlace GIF out.gif",
      "srca.png out.gif",
      "src.png -repage 40x30+5+7 out.gif",
      "srca.png -repage 40x30+5+7 -interlace GIF out.gif",
      "src.png \\( src.png -negate -repage 40x30+9+2 \\) -loop 0 out.gif",
      "\\( src.png -repage 40x30+3+4 \\) \\( srca.png -flip \\) -loop 0 out.gif",
  };
  for (const char* c : cases) {
    ASSERT_TRUE(magick::Run(c)) << c;
    ExpectAsMagick(c, "out.gif");
  }
}

TEST_F(GifRead, FramesWrittenByHandDecodeAsImageMagickDoes) {
  GifFrame full = Frame(0, 0, 9, 5, Indices(45, 5));
  GifFrame inner = Frame(2, 1, 4, 3, Indices(12, 5));
  GifFrame local = inner;
  local.palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0};
  GifFrame clear = local;
  clear.transparent = 2;
  GifFrame interlaced = Frame(1, 2, 5, 11, Indices(55, 5), {}, -1, true);
  const std::string whole = HandGif({9, 5, kColours, 0, {full}});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"frame filling the screen", whole},
      {"frame inside the screen, background index 3", HandGif({9, 5, kColours, 3, {inner}})},
      {"local palette", HandGif({9, 5, kColours, 1, {local}})},
      {"local palette, transparent index", HandGif({9, 5, kColours, 4, {clear}})},
      {"local palette only: white around", HandGif({9, 5, {}, 0, {local}})},
      {"local palette only, transparent index", HandGif({9, 5, {}, 0, {clear}})},
      {"interlaced frame inside a larger screen", HandGif({8, 14, kColours, 2, {interlaced}})},
      // Every row and the end code are there: what is missing ends nothing that holds pixels.
      {"the last block's terminator and the trailer missing", whole.substr(0, whole.size() - 2)},
  };
  for (const auto& c : cases) {
    write_file("hand.gif", c.bytes);
    ExpectAsMagick(c.what, "hand.gif");
  }
}

// ImageMagick gives these the same pixels but refuses the file (an index past the palette) or
// has no picture at all (a first frame of no pixels).
TEST_F(GifRead, IndicesPastThePaletteAndEmptyFrames) {
  const std::vector<uint32_t> two = {0x102030, 0x405060};
  const struct {
    const char* what;
    GifLayout layout;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"indices past the palette: its first colour",
       {4, 1, two, 0, {Frame(0, 0, 4, 1, {0, 1, 2, 200})}},
       {0xFF102030, 0xFF405060, 0xFF102030, 0xFF102030}},
      {"first frame of no pixels: the background",
       {2, 1, two, 1, {Frame(1, 0, 0, 0, {}), Frame(0, 0, 2, 1, {0, 0})}},
       {0xFF405060, 0xFF405060}},
      {"background index past the palette: its last colour",
       {2, 1, two, 7, {Frame(1, 0, 1, 1, {0})}},
       {0xFF405060, 0xFF102030}},
  };
  for (const auto& c : cases) {
    write_file("hand.gif", HandGif(c.layout));
    const Picture p = Read("hand.gif");
    EXPECT_TRUE(p.ok) << c.what;
    EXPECT_EQ(p.pixels, c.expected) << c.what;
  }
}

TEST_F(GifRead, FilesThatCannotBeReadWholeAreRefused) {
  const GifFrame full = Frame(0, 0, 9, 5, Indices(45, 5));
  const std::string whole = HandGif({9, 5, kColours, 0, {full}});
  // Two rows whose codes take more than one block: the first block ends within the last row.
  const GifFrame wide = Frame(0, 0, 200, 2, Indices(400, 5));
  const std::string blocks = HandGif({200, 2, kColours, 0, {wide}});
  const size_t codes = blocks.size() - 1 - Lzw(wide.indices).size();  // the code size byte
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"frame reaching past the screen", HandGif({8, 5, kColours, 0, {full}})},
      {"frame below the screen", HandGif({9, 5, kColours, 0, {Frame(0, 1, 9, 5, Indices(45, 5))}})},
      {"codes cut short", whole.substr(0, whole.size() - 20)},
      {"codes ending with a whole block within the last row", blocks.substr(0, codes + 2 + 255)},
      {"the same with the terminating block", blocks.substr(0, codes + 2 + 255) + '\0'},
      {"header cut short", whole.substr(0, 10)},
      {"no frame", HandGif({9, 5, kColours, 0, {}})},
      {"no palette at all", HandGif({9, 5, {}, 0, {full}})},
      {"screen of no pixels", HandGif({0, 0, kColours, 0, {}})},
      {"wider than 32768", HandGif({32769, 1, kColours, 0, {}})},
      {"not a GIF", "GIF7" + whole.substr(4)},
  };
  for (const auto& c : cases) {
    write_file("bad.gif", c.bytes);
    EXPECT_FALSE(Read("bad.gif").ok) << c.what;
    EXPECT_FALSE(picture_read::Loaded("bad.gif").ok) << c.what;
  }
  EXPECT_TRUE(error_log().empty());
}

// A few kilobytes of codes, each standing for a longer run of one colour than the last: the
// earlier decoder called itself once per pixel of a code, 4,096 deep, past the stack of the
// fuzzing build. The file is the fuzzer's seed.
TEST_F(GifRead, OneColourPictureOfLongRunsDecodes) {
  const std::string path = SOURCE_DIR "/tests/fuzz/seeds/fuzz_image_load/gif_one_colour_4000.gif";
  std::filesystem::copy_file(path, "deep.gif");
  const Picture p = Read("deep.gif");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.pixels, std::vector<uint32_t>(4000u * 4000u, 0xFF000000));  // black
  const Handle h = image_load("deep.gif");
  ASSERT_NE(h, -1);
  EXPECT_EQ(pixel_get(h, 3999, 3999), 0xFF000000u);
  image_free(h);
}

TEST_F(GifRead, SampledPreviewIsThePicturesNearestPixels) {
  const char* cases[] = {"src.png -interlace GIF out.gif", "srca.png -repage 40x30+5+7 out.gif"};
  for (const char* c : cases) {
    ASSERT_TRUE(magick::Run(c)) << c;
    const Picture whole = Read("out.gif");
    for (auto [w, h] : {std::pair{5, 4}, std::pair{60, 50}, std::pair{23, 1}}) {
      const Picture preview = Read("out.gif", w, h);
      ASSERT_TRUE(preview.ok) << c;
      EXPECT_EQ(preview.pixels, picture_read::Sampled(whole, w, h)) << c << " " << w;
    }
  }
}

}  // namespace
