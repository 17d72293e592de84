// Text: the built-in code page 437 bitmap fonts (8, 14, 16) and TrueType fonts through
// FreeType, drawn on the destination in its font, colours and print mode.
//
// Loaded fonts, so that the same file gives the same pixels on every run:
// - The pixel height is the height of the character cell, the font's whole line
//   (ascender to descender of its own metrics): the em size is pixel height x units per em
//   / (ascender - descender), set with FT_Set_Char_Size in 1/64 pixel at 72 dpi. The baseline
//   lies round(pixel height x ascender / (ascender - descender)) pixels below the cell's top.
//   So the glyphs of a line, descenders included, stay inside the cell that print mode 1
//   fills (advance wide, pixel height high).
// - Glyphs are hinted by FreeType's default hinter for its normal target (outlines only, no
//   embedded bitmaps) and rendered as 8-bit coverage (FT_RENDER_MODE_NORMAL); all 256 are
//   rendered once at load. No kerning.
// - "BOLD" in the options emboldens the outlines (FT_GlyphSlot_Embolden) unless the face
//   is already a bold one, which is used as it is.
// - Bytes 0-127 are ASCII and 128-255 Latin-1 (byte 255 is y with diaeresis); a byte the
//   face has no glyph for shows the face's missing-glyph shape.
// - Coverage is blended: each pixel gets the foreground colour with its alpha scaled by
//   the pixel's coverage. On a 256-colour image, where a pixel is a palette index, a pixel
//   is set when its coverage is at least half.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/draw/font_data.h"
#include "platform/image_store.h"
#include "platform/images/raster.h"

namespace {

constexpr Handle FIRST_LOADED_FONT = 1000;
constexpr Handle LAST_LOADED_FONT = 16777216;  // handles stay exact in a 32-bit float
constexpr int MAX_PIXEL_HEIGHT = 512;
constexpr Handle DEFAULT_FONT = 16;

struct Glyph {
  int left = 0, top = 0;  // bitmap corner from the pen on the baseline; top counts upwards
  int width = 0, rows = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;  // width x rows, 0..255
};

struct LoadedFont {
  int height = 0;
  int baseline = 0;  // pixels below the top of the cell
  Glyph glyphs[FONT_GLYPHS];
};

std::map<Handle, std::unique_ptr<LoadedFont>> loaded_fonts;
Handle next_font = FIRST_LOADED_FONT;
FT_Library freetype = nullptr;

// A font as text drawing sees it: a built-in one (rows) or a loaded one.
struct FontRef {
  const unsigned char* rows = nullptr;
  int height = 16;
  const LoadedFont* loaded = nullptr;
};

const unsigned char* builtin_rows(Handle font) {
  switch (font) {
    case 8: return font_cp437_8x8;
    case 14: return font_cp437_8x14;
    case 16: return font_cp437_8x16;
    default: return nullptr;
  }
}

const LoadedFont* loaded_font(Handle font) {
  auto it = loaded_fonts.find(font);
  return it == loaded_fonts.end() ? nullptr : it->second.get();
}

bool font_exists(Handle font) { return builtin_rows(font) || loaded_font(font); }

// A font freed while an image still has it selected draws as the default font.
FontRef font_ref(Handle font) {
  FontRef f;
  if (const LoadedFont* lf = loaded_font(font)) {
    f.loaded = lf;
    f.height = lf->height;
  } else if (builtin_rows(font)) {
    f.rows = builtin_rows(font);
    f.height = font;
  } else {
    f.rows = builtin_rows(DEFAULT_FONT);
    f.height = DEFAULT_FONT;
  }
  return f;
}

int char_width(const FontRef& f, unsigned char c) {
  return f.loaded ? f.loaded->glyphs[c].advance : 8;
}

int string_width(const FontRef& f, const std::string& text) {
  int w = 0;
  for (unsigned char c : text) w += char_width(f, c);
  return w;
}

// ------------------------------------------------------------ pixels

bool image_usable(const Image& img) {
  return img.width > 0 && img.height > 0 &&
         img.pixels.size() >= static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
}

// One pixel at `coverage` (0..255) of the colour: blended on a 32-bit image, a palette
// index on a 256-colour one.
void plot(Image& img, int x, int y, Color color, int coverage = 255) {
  if (!pixel_inside(img, x, y) || coverage <= 0) return;
  if (img.mode == IMAGE_256 && coverage < 128) return;
  if (img.mode != IMAGE_256 && coverage < 255) {
    uint32_t a = ((color >> 24) * static_cast<uint32_t>(coverage) + 127) / 255;
    color = (a << 24) | (color & 0xFFFFFF);
  }
  store_pixel(img, row_of(img, y)[x], color);
}

void fill_rect(Image& img, int x, int y, int w, int h, Color color) {
  PixelRect r{x, y, x + w - 1, y + h - 1};
  if (!rect_clip(r, img)) return;
  image_drawn(img, r.x1, r.y1, r.x2, r.y2);
  for (int py = r.y1; py <= r.y2; ++py)
    for (int px = r.x1; px <= r.x2; ++px) plot(img, px, py, color);
}

// ------------------------------------------------------------ drawing

// The 8 pixels of every possible glyph row in one pair of opaque colours, for the pair used
// last: a filled row of a whole cell is then one copy.
struct RowPatterns {
  bool made = false;
  Color fg = 0, bg = 0;
  uint32_t rows[256][8];
};
RowPatterns row_patterns;

const uint32_t (*row_patterns_of(Color fg, Color bg))[8] {
  RowPatterns& p = row_patterns;
  if (!p.made || p.fg != fg || p.bg != bg) {
    for (unsigned v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b) p.rows[v][b] = (v & (0x80u >> b)) ? fg : bg;
    p.made = true;
    p.fg = fg;
    p.bg = bg;
  }
  return p.rows;
}

// One row of a character cell whose colours are opaque on a 32-bit image: each pixel is
// either colour (the background only with `fill`), picked by a mask rather than a branch.
void builtin_row_opaque(uint32_t* px, unsigned bits, int b1, int b2, Color fg, Color bg,
                        bool fill) {
  for (int b = b1; b < b2; ++b) {
    uint32_t set = 0u - ((bits >> (7 - b)) & 1u);
    px[b] = (fg & set) | ((fill ? bg : px[b]) & ~set);
  }
}

// The cell clipped once and written a row at a time: text is drawn often enough (every
// printed line) for a pixel-by-pixel plot with its checks to show.
void draw_builtin_char(Image& img, const FontRef& f, int x, int y, unsigned char c) {
  const int width = img.width, height = img.height, font_height = f.height;
  if (x + 8 <= 0 || y + font_height <= 0 || x >= width || y >= height) return;
  const unsigned char* rows = f.rows + static_cast<size_t>(c) * font_height;
  const Color fg = img.foreground, bg = img.background;
  const bool fill = img.print_mode != 2;
  const int b1 = std::max(0, -x), b2 = std::min(8, width - x);
  const int r1 = std::max(0, -y), r2 = std::min(font_height, height - y);
  const bool opaque = img.mode != IMAGE_256 && fg >> 24 == 255 && (!fill || bg >> 24 == 255);
  const uint32_t(*whole)[8] = opaque && fill && b1 == 0 && b2 == 8 ? row_patterns_of(fg, bg) : nullptr;
  image_drawn(img, x + b1, y + r1, x + b2 - 1, y + r2 - 1);
  uint32_t* first = row_of(img, y + r1);
  for (int r = r1; r < r2; ++r) {
    uint32_t* px = first + static_cast<size_t>(r - r1) * width + x;
    if (whole) {
      std::memcpy(px, whole[rows[r]], sizeof whole[0]);
    } else if (opaque) {
      builtin_row_opaque(px, rows[r], b1, b2, fg, bg, fill);
    } else {
      for (int b = b1; b < b2; ++b) {
        if (fill) store_pixel(img, px[b], bg);
        if (rows[r] & (0x80 >> b)) store_pixel(img, px[b], fg);
      }
    }
  }
}

void draw_loaded_glyph(Image& img, const LoadedFont& lf, int pen_x, int y, unsigned char c) {
  const Glyph& g = lf.glyphs[c];
  int gx = pen_x + g.left;
  int gy = y + lf.baseline - g.top;
  if (gx + g.width <= 0 || gy + g.rows <= 0 || gx >= img.width || gy >= img.height) return;
  PixelRect box{gx, gy, gx + g.width - 1, gy + g.rows - 1};
  if (rect_clip(box, img)) image_drawn(img, box.x1, box.y1, box.x2, box.y2);
  for (int r = 0; r < g.rows; ++r)
    for (int col = 0; col < g.width; ++col)
      plot(img, gx + col, gy + r, img.foreground, g.coverage[static_cast<size_t>(r) * g.width + col]);
}

// Print mode 1 fills every cell before any glyph is drawn, so that a glyph reaching
// into its neighbour's cell is not cut off by that cell's fill.
void draw_text(Image& img, const FontRef& f, int x, int y, const std::string& text) {
  if (!image_usable(img)) return;
  if (!f.loaded) {
    for (size_t i = 0; i < text.size(); ++i)
      draw_builtin_char(img, f, x + 8 * static_cast<int>(i), y, static_cast<unsigned char>(text[i]));
    return;
  }
  if (img.print_mode != 2) {
    int pen = x;
    for (unsigned char c : text) {
      int w = char_width(f, c);
      fill_rect(img, pen, y, w, f.height, img.background);
      pen += w;
    }
  }
  int pen = x;
  for (unsigned char c : text) {
    draw_loaded_glyph(img, *f.loaded, pen, y, c);
    pen += char_width(f, c);
  }
}

// ------------------------------------------------------------ text cursor

// Moves every row up by `shift` pixels; the rows freed at the bottom take the background.
void scroll_up(Image& img, int shift) {
  image_drawn_all(img);
  shift = std::min(shift, img.height);
  size_t row = static_cast<size_t>(img.width);
  std::copy(img.pixels.begin() + shift * row, img.pixels.begin() + img.height * row, img.pixels.begin());
  Color fill = img.mode == IMAGE_256 ? (img.background & 255) : img.background;
  std::fill(img.pixels.begin() + (img.height - shift) * row, img.pixels.begin() + img.height * row, fill);
}

void new_line(Image& img, int line_height) {
  img.cursor_x = 0;
  img.cursor_y += line_height;
  int over = img.cursor_y + line_height - img.height;
  if (over <= 0) return;
  int shift = (over + line_height - 1) / line_height * line_height;
  scroll_up(img, shift);
  img.cursor_y = std::max(img.cursor_y - shift, 0);
}

// ------------------------------------------------------------ FreeType

bool options_ask_bold(const std::string& options) {
  std::string upper = options;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("BOLD") != std::string::npos;
}

bool render_glyph(FT_Face face, unsigned char byte, bool embolden, Glyph& g) {
  FT_UInt index = FT_Get_Char_Index(face, byte);  // Latin-1 bytes are their own code points
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (embolden) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.rows = static_cast<int>(bm.rows);
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || g.width <= 0 || g.rows <= 0) {
    g.width = g.rows = 0;
    return true;
  }
  g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
  int pitch = std::abs(bm.pitch);
  for (int r = 0; r < g.rows; ++r) {
    int source_row = bm.pitch >= 0 ? r : g.rows - 1 - r;
    const unsigned char* src = bm.buffer + static_cast<size_t>(source_row) * pitch;
    int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (int c = 0; c < g.width; ++c)
      g.coverage[static_cast<size_t>(r) * g.width + c] = static_cast<uint8_t>(src[c] * 255 / levels);
  }
  return true;
}

std::unique_ptr<LoadedFont> render_font(FT_Face face, int pixel_height, bool embolden) {
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  int line = face->ascender - face->descender;
  if (line <= 0) line = face->units_per_EM;
  FT_F26Dot6 em = static_cast<FT_F26Dot6>(
      std::lround(64.0 * pixel_height * face->units_per_EM / static_cast<double>(line)));
  if (FT_Set_Char_Size(face, 0, std::max<FT_F26Dot6>(em, 1), 72, 72) != 0) return nullptr;
  auto font = std::make_unique<LoadedFont>();
  font->height = pixel_height;
  font->baseline = static_cast<int>(round_half_even(pixel_height * static_cast<double>(face->ascender) / line));
  for (int c = 0; c < FONT_GLYPHS; ++c)
    if (!render_glyph(face, static_cast<unsigned char>(c), embolden, font->glyphs[c])) return nullptr;
  return font;
}

Handle free_font_handle() {
  for (Handle tries = 0; tries <= LAST_LOADED_FONT - FIRST_LOADED_FONT; ++tries) {
    Handle h = next_font;
    next_font = next_font >= LAST_LOADED_FONT ? FIRST_LOADED_FONT : next_font + 1;
    if (!loaded_fonts.count(h)) return h;
  }
  return -1;
}

}  // namespace

// ------------------------------------------------------------ operations

Handle font_load(const std::string& file, int pixel_height, const std::string& options) {
  if (file.empty() || pixel_height < 1 || pixel_height > MAX_PIXEL_HEIGHT) return -1;
  if (!freetype && FT_Init_FreeType(&freetype) != 0) {
    freetype = nullptr;
    return -1;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(freetype, path_resolve(file).c_str(), 0, &face) != 0) return -1;
  bool embolden = options_ask_bold(options) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  std::unique_ptr<LoadedFont> font = render_font(face, pixel_height, embolden);
  FT_Done_Face(face);
  if (!font) return -1;
  Handle h = free_font_handle();
  if (h < 0) return -1;
  loaded_fonts[h] = std::move(font);
  return h;
}

void font_set(Handle font) {
  if (!font_exists(font)) {
    error_raise(ERR_INVALID_HANDLE);
    return;
  }
  if (Image* img = dest_image()) img->font = font;
}

Handle font_get() {
  const Image* img = dest_read();
  return img ? img->font : DEFAULT_FONT;
}

void font_free(Handle font) {
  if (!loaded_fonts.erase(font)) error_raise(ERR_INVALID_HANDLE);
}

int font_width(Handle font) {
  if (builtin_rows(font)) return 8;
  if (loaded_font(font)) return 0;
  error_raise(ERR_INVALID_HANDLE);
  return 0;
}

int font_height(Handle font) {
  if (builtin_rows(font)) return font;
  if (const LoadedFont* lf = loaded_font(font)) return lf->height;
  error_raise(ERR_INVALID_HANDLE);
  return 0;
}

void print_mode_set(int mode) {
  if (mode != 1 && mode != 2) return;
  if (Image* img = dest_image()) img->print_mode = mode;
}

int print_mode_get() {
  const Image* img = dest_read();
  return img ? img->print_mode : 1;
}

void text_print_at(double x, double y, const std::string& text) {
  Image* img = dest_image();
  if (!img) return;
  draw_text(*img, font_ref(img->font), coord_round(x), coord_round(y), text);
}

void text_print(const std::string& text, bool newline) {
  Image* img = dest_image();
  if (!img || !image_usable(*img)) return;
  FontRef f = font_ref(img->font);
  if (img->cursor_x > 0 && img->cursor_x + string_width(f, text) > img->width) new_line(*img, f.height);
  for (unsigned char c : text) {
    int w = char_width(f, c);
    if (img->cursor_x > 0 && img->cursor_x + w > img->width) new_line(*img, f.height);
    draw_text(*img, f, img->cursor_x, img->cursor_y, std::string(1, static_cast<char>(c)));
    img->cursor_x += w;
  }
  if (newline) new_line(*img, f.height);
}

int text_width(const std::string& text) {
  const Image* img = dest_read();
  return string_width(font_ref(img ? img->font : DEFAULT_FONT), text);
}

void text_cursor_home() {
  if (Image* img = dest_image()) {
    img->cursor_x = 0;
    img->cursor_y = 0;
  }
}

void fonts_reset() {
  loaded_fonts.clear();
  next_font = FIRST_LOADED_FONT;
}
