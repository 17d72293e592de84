// Builds the source of the built-in code page 437 fonts from the distribution's console
// fonts: default8x16 is code page 437 already; the 8x8 and 8x14 ones exist only as code
// page 865, which differs at three codes that are drawn here as code page 437 has them.
//
// Usage: fontgen <console font folder> <output .cpp>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int GLYPHS = 256;
constexpr size_t MAX_FONT_FILE = 1 << 20;  // console fonts are a few KiB

using Bytes = std::vector<uint8_t>;

struct Font {
  int height = 0;
  Bytes rows;  // GLYPHS * height, one byte a row
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

Bytes read_gz(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) fail("cannot open " + path + " (install the console-data package)");
  Bytes data;
  uint8_t buffer[4096];
  for (;;) {
    int n = gzread(f, buffer, sizeof buffer);
    if (n < 0) {
      gzclose(f);
      fail("cannot decompress " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
    if (data.size() > MAX_FONT_FILE) {
      gzclose(f);
      fail(path + " is too large for a console font");
    }
  }
  gzclose(f);
  return data;
}

uint32_t le32(const Bytes& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// Unicode table of a PSF1 font: for each glyph, the code points it stands for.
std::vector<std::vector<uint32_t>> psf1_unicode(const Bytes& d, size_t at, int glyphs) {
  std::vector<std::vector<uint32_t>> table(glyphs);
  int g = 0;
  for (; at + 1 < d.size() && g < glyphs; at += 2) {
    uint32_t v = d[at] | (d[at + 1] << 8);
    if (v == 0xFFFF)
      ++g;
    else if (v != 0xFFFE)
      table[g].push_back(v);
  }
  return table;
}

// Reads the first 256 glyphs of a PSF1 or PSF2 font 8 pixels wide and `height` high.
// Every size and count in the header is checked against the file before it is used.
Font parse_psf(const Bytes& d, const std::string& name, int height,
               std::vector<std::vector<uint32_t>>* unicode) {
  Font font;
  font.height = height;
  size_t offset = 0, glyph_bytes = 0, glyphs = 0;
  int width = 0, file_height = 0;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    int mode = d[2];
    glyph_bytes = d[3];
    file_height = d[3];
    width = 8;
    glyphs = (mode & 1) ? 512 : 256;
    offset = 4;
    if (unicode && (mode & 6) && offset + glyphs * glyph_bytes <= d.size())
      *unicode = psf1_unicode(d, offset + glyphs * glyph_bytes, static_cast<int>(glyphs));
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    offset = le32(d, 8);
    glyphs = le32(d, 16);
    glyph_bytes = le32(d, 20);
    file_height = static_cast<int>(le32(d, 24) & 0xFFFF);
    width = static_cast<int>(le32(d, 28) & 0xFFFF);
  } else {
    fail(name + " is not a PSF font");
  }
  if (width != 8 || file_height != height || glyph_bytes != static_cast<size_t>(height))
    fail(name + " is not an 8x" + std::to_string(height) + " font");
  if (glyphs < GLYPHS) fail(name + " has fewer than 256 glyphs");
  if (offset > d.size() || (d.size() - offset) / glyph_bytes < GLYPHS) fail(name + " is truncated");
  font.rows.assign(d.begin() + offset, d.begin() + offset + GLYPHS * glyph_bytes);
  return font;
}

void set_glyph(Font& font, int code, const std::vector<uint8_t>& rows) {
  if (static_cast<int>(rows.size()) != font.height) fail("glyph drawing of the wrong height");
  for (int r = 0; r < font.height; ++r) font.rows[code * font.height + r] = rows[r];
}

// The three code page 437 glyphs that code page 865 replaces (cent, yen, right-pointing
// double angle quotation mark), and the down-pointing triangle at 31 of the 8x8 font,
// whose exact shape the editor's choosers rely on.
void redraw_8x8(Font& f) {
  set_glyph(f, 0x9B, {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18});
  set_glyph(f, 0x9D, {0xC3, 0x66, 0x3C, 0x7E, 0x18, 0x7E, 0x18, 0x00});
  set_glyph(f, 0xAF, {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00});
  set_glyph(f, 31, {0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00});
}

void redraw_8x14(Font& f) {
  set_glyph(f, 0x9B, {0x00, 0x00, 0x18, 0x18, 0x7E, 0xC3, 0xC0, 0xC0, 0xC3, 0x7E, 0x18, 0x18,
                      0x00, 0x00});
  set_glyph(f, 0x9D, {0x00, 0x00, 0xC3, 0x66, 0x3C, 0x18, 0x7E, 0x18, 0x7E, 0x18, 0x18, 0x00,
                      0x00, 0x00});
  set_glyph(f, 0xAF, {0x00, 0x00, 0x00, 0x00, 0x00, 0xD8, 0x6C, 0x36, 0x6C, 0xD8, 0x00, 0x00,
                      0x00, 0x00});
}

// The 8x16 font must be code page 437: where it carries a Unicode table, the codes that
// tell code page 437 from its neighbours must stand for the right characters.
void check_cp437(const std::vector<std::vector<uint32_t>>& unicode, const std::string& name) {
  if (unicode.empty()) return;
  const uint32_t expected[][2] = {{0x9B, 0xA2}, {0x9D, 0xA5}, {0xAF, 0xBB}, {0x41, 0x41}, {0x80, 0xC7}};
  for (const auto& e : expected) {
    bool found = false;
    for (uint32_t cp : unicode[e[0]]) found = found || cp == e[1];
    if (!found) fail(name + " is not a code page 437 font");
  }
}

void write_array(std::ofstream& out, const char* name, const Font& f) {
  out << "const unsigned char " << name << "[FONT_GLYPHS * " << f.height << "] = {\n";
  for (int g = 0; g < GLYPHS; ++g) {
    out << "  ";
    for (int r = 0; r < f.height; ++r) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X,", f.rows[g * f.height + r]);
      out << hex;
    }
    out << "  // " << g << "\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: fontgen <console font folder> <output .cpp>");
  std::string dir = argv[1];
  std::string n16 = dir + "/default8x16.psf.gz";
  std::string n14 = dir + "/cp865-8x14.psf.gz";
  std::string n8 = dir + "/cp865-8x8.psf.gz";

  std::vector<std::vector<uint32_t>> unicode16;
  Font f16 = parse_psf(read_gz(n16), n16, 16, &unicode16);
  check_cp437(unicode16, n16);
  Font f14 = parse_psf(read_gz(n14), n14, 14, nullptr);
  Font f8 = parse_psf(read_gz(n8), n8, 8, nullptr);
  redraw_8x14(f14);
  redraw_8x8(f8);

  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    if (!out) fail("cannot write " + tmp);
    out << "// Generated by fontgen from the console fonts. Do not edit.\n";
    out << "#include \"platform/draw/font_data.h\"\n\n";
    write_array(out, "font_cp437_8x8", f8);
    write_array(out, "font_cp437_8x14", f14);
    write_array(out, "font_cp437_8x16", f16);
    if (!out) fail("cannot write " + tmp);
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) fail(std::string("cannot write ") + argv[2]);
  return 0;
}
