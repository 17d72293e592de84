// Draws the editor's icons and its spinner bitmap and writes them as icon files (seven
// frames, 32 bits a pixel with an AND mask) and a 24-bit bitmap.
// Usage: icongen <icon folder>
//
// Pictures are described in unit coordinates (0..1 across the picture) and rasterised at
// pixel centres with on/off alpha only, so every file is byte-for-byte reproducible.
// Visible pixels are never pure black: the editor makes black transparent on most icons.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

struct Canvas {
  int w = 0, h = 0;
  std::vector<uint32_t> argb;  // rows top to bottom
};

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> on;
};

struct Pt {
  double x, y;
};

Canvas canvas_new(int w, int h) { return Canvas{w, h, std::vector<uint32_t>(size_t(w) * h, 0)}; }
Mask mask_new(int w, int h) { return Mask{w, h, std::vector<uint8_t>(size_t(w) * h, 0)}; }

bool mask_at(const Mask& m, int x, int y) {
  return x >= 0 && y >= 0 && x < m.w && y < m.h && m.on[size_t(y) * m.w + x];
}

// Pixel centre in unit coordinates.
double ux(const Mask& m, int x) { return (x + 0.5) / m.w; }
double uy(const Mask& m, int y) { return (y + 0.5) / m.h; }

bool inside_polygon(const std::vector<Pt>& p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}

double segment_distance(Pt a, Pt b, double x, double y) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
  return std::sqrt(ex * ex + ey * ey);
}

void add_polygon(Mask& m, const std::vector<Pt>& p, uint8_t value = 1) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (inside_polygon(p, ux(m, x), uy(m, y))) m.on[size_t(y) * m.w + x] = value;
}

void add_rect(Mask& m, double x1, double y1, double x2, double y2, uint8_t value = 1) {
  add_polygon(m, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, value);
}

// A thick line with round ends.
void add_capsule(Mask& m, Pt a, Pt b, double radius, uint8_t value = 1) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (segment_distance(a, b, ux(m, x), uy(m, y)) <= radius) m.on[size_t(y) * m.w + x] = value;
}

void add_circle(Mask& m, Pt c, double radius, uint8_t value = 1) { add_capsule(m, c, c, radius, value); }

// A glyph drawn as a grid of cells ('#' set) into the unit box (x, y, width, height).
void add_glyph(Mask& m, const std::vector<std::string>& rows, double x, double y, double width,
               double height) {
  double cw = width / double(rows[0].size()), ch = height / double(rows.size());
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') add_rect(m, x + c * cw, y + r * ch, x + (c + 1) * cw, y + (r + 1) * ch);
}

uint32_t opaque(Rgb c) { return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); }

Rgb mix(Rgb a, Rgb b, double t) {
  return Rgb{int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
             int(std::lround(a.b + (b.b - a.b) * t))};
}

bool near_edge(const Mask& m, int x, int y, int thickness) {
  for (int dy = -thickness; dy <= thickness; ++dy)
    for (int dx = -thickness; dx <= thickness; ++dx)
      if (!mask_at(m, x + dx, y + dy)) return true;
  return false;
}

// Fills the mask with a top-to-bottom gradient and rings it inside with an outline colour.
void paint(Canvas& c, const Mask& m, Rgb top, Rgb bottom, Rgb outline, int thickness) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (!mask_at(m, x, y)) continue;
      Rgb fill = mix(top, bottom, c.h > 1 ? double(y) / (c.h - 1) : 0);
      bool edge = thickness > 0 && near_edge(m, x, y, thickness);
      c.argb[size_t(y) * c.w + x] = opaque(edge ? outline : fill);
    }
}

void paint_flat(Canvas& c, const Mask& m, Rgb colour) { paint(c, m, colour, colour, colour, 0); }

int outline_for(int size) { return size >= 40 ? 2 : 1; }

// ------------------------------------------------------------------ pictures

// An arrow pointing right, turned by quarter turns (0 right, 1 down, 2 left, 3 up).
Pt turn(Pt p, int quarters) {
  for (int i = 0; i < quarters; ++i) p = Pt{1 - p.y, p.x};
  return p;
}

Canvas draw_arrow(int size, int quarters) {
  Canvas c = canvas_new(size, size);
  std::vector<Pt> shape = {{0.10, 0.36}, {0.50, 0.36}, {0.50, 0.14}, {0.90, 0.50},
                           {0.50, 0.86}, {0.50, 0.64}, {0.10, 0.64}};
  for (Pt& p : shape) p = turn(p, quarters);
  Mask m = mask_new(size, size);
  add_polygon(m, shape);
  paint(c, m, {120, 180, 250}, {30, 80, 180}, {20, 30, 70}, outline_for(size));
  return c;
}

Canvas draw_question(int size) {
  Canvas c = canvas_new(size, size);
  Mask disc = mask_new(size, size);
  add_circle(disc, {0.5, 0.5}, 0.47);
  paint(c, disc, {90, 150, 235}, {30, 70, 160}, {16, 24, 56}, outline_for(size));
  Mask mark = mask_new(size, size);
  add_glyph(mark, {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."}, 0.28, 0.2, 0.44, 0.62);
  paint_flat(c, mark, {250, 250, 250});
  return c;
}

Canvas draw_film(int size) {
  Canvas c = canvas_new(size, size);
  Mask body = mask_new(size, size);
  add_rect(body, 0, 0, 1, 1);
  paint(c, body, {64, 64, 72}, {40, 40, 48}, {24, 24, 30}, 1);
  // The texture is drawn over the window at (23, 10)-(73, 60) of the 72-pixel frame.
  Mask window = mask_new(size, size);
  add_rect(window, 23.0 / 72, 10.0 / 72, 69.0 / 72, 61.0 / 72);
  paint(c, window, {150, 160, 180}, {110, 120, 140}, {200, 200, 200}, 1);
  // The holes keep to the outer edge: the palette prints the slot's number at (3, 10),
  // its digits from x 11 on, white over the margin.
  Mask holes = mask_new(size, size);
  for (int k = 0; k < 6; ++k) {
    double top = (4.0 + 11.5 * k) / 72;
    add_rect(holes, 2.0 / 72, top, 8.0 / 72, top + 6.0 / 72);
  }
  paint_flat(c, holes, {220, 220, 210});
  return c;
}

Canvas draw_invalid(int size) {
  Canvas c = canvas_new(size, size);
  Mask frame = mask_new(size, size);
  add_rect(frame, 0.08, 0.14, 0.92, 0.86);
  paint(c, frame, {200, 220, 240}, {150, 170, 190}, {60, 60, 70}, outline_for(size));
  Mask hills = mask_new(size, size);
  add_polygon(hills, {{0.12, 0.82}, {0.38, 0.45}, {0.55, 0.66}, {0.68, 0.52}, {0.88, 0.82}});
  paint_flat(c, hills, {80, 140, 80});
  Mask sign = mask_new(size, size);
  add_circle(sign, {0.5, 0.5}, 0.44);
  add_circle(sign, {0.5, 0.5}, 0.34, 0);
  add_capsule(sign, {0.27, 0.27}, {0.73, 0.73}, 0.06);
  paint_flat(c, sign, {220, 30, 30});
  return c;
}

Canvas draw_cross(int size) {
  Canvas c = canvas_new(size, size);
  Mask m = mask_new(size, size);
  add_capsule(m, {0.22, 0.22}, {0.78, 0.78}, 0.12);
  add_capsule(m, {0.78, 0.22}, {0.22, 0.78}, 0.12);
  paint(c, m, {250, 90, 70}, {170, 30, 30}, {70, 16, 16}, outline_for(size));
  return c;
}

Canvas draw_tick(int size) {
  Canvas c = canvas_new(size, size);
  Mask m = mask_new(size, size);
  add_capsule(m, {0.18, 0.52}, {0.42, 0.78}, 0.11);
  add_capsule(m, {0.42, 0.78}, {0.84, 0.22}, 0.11);
  paint(c, m, {120, 230, 100}, {30, 140, 40}, {16, 64, 20}, 1);
  return c;
}

// The file picker's scroll arrows: each triangle keeps to the rows of its 20-pixel icon
// that the picker neither covers with its scroll track nor leaves out of the arrow's
// hit area (rows 4 to 17 of the up arrow, 1 to 14 of the down arrow).
Canvas draw_triangle(int size, bool up) {
  Canvas c = canvas_new(size, size);
  Mask m = mask_new(size, size);
  if (up)
    add_polygon(m, {{0.5, 0.2}, {0.9, 0.9}, {0.1, 0.9}});
  else
    add_polygon(m, {{0.1, 0.05}, {0.9, 0.05}, {0.5, 0.75}});
  paint(c, m, {215, 215, 215}, {150, 150, 150}, {48, 48, 48}, 1);
  return c;
}

Canvas draw_warning(int size) {
  Canvas c = canvas_new(size, size);
  Mask m = mask_new(size, size);
  add_polygon(m, {{0.5, 0.04}, {0.97, 0.92}, {0.03, 0.92}});
  paint(c, m, {255, 230, 80}, {235, 170, 20}, {80, 50, 10}, outline_for(size));
  Mask mark = mask_new(size, size);
  add_capsule(mark, {0.5, 0.36}, {0.5, 0.6}, 0.065);
  add_circle(mark, {0.5, 0.76}, 0.07);
  paint_flat(c, mark, {30, 24, 16});
  return c;
}

// "+" or "-" on a small opaque tile; drawn as it is, so every pixel is opaque.
Canvas draw_sign_tile(int size, bool plus) {
  Canvas c = canvas_new(size, size);
  Mask tile = mask_new(size, size);
  add_rect(tile, 0, 0, 1, 1);
  paint(c, tile, {240, 240, 240}, {195, 195, 200}, {70, 70, 80}, 1);
  Mask sign = mask_new(size, size);
  add_rect(sign, 0.2, 0.4, 0.8, 0.6);
  if (plus) add_rect(sign, 0.4, 0.2, 0.6, 0.8);
  paint_flat(c, sign, plus ? Rgb{20, 120, 30} : Rgb{170, 30, 30});
  return c;
}

// The spinner: an up and a down arrow on white, which the editor makes transparent.
Canvas draw_spinner() {
  Canvas c = canvas_new(20, 33);
  for (uint32_t& p : c.argb) p = 0xFFFFFFFFu;
  Mask m = mask_new(20, 33);
  auto px = [](double x, double y) { return Pt{x / 20, y / 33}; };
  add_polygon(m, {px(9.5, 5), px(15, 14), px(4, 14)});
  add_polygon(m, {px(4, 21), px(15, 21), px(9.5, 30)});
  paint(c, m, {192, 192, 192}, {192, 192, 192}, {64, 64, 64}, 1);
  return c;
}

// ------------------------------------------------------------------ writers

void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

uint32_t mask_row_bytes(int w) { return uint32_t((w + 31) / 32 * 4); }

std::string ico_frame_data(const Canvas& c) {
  std::string d;
  put32(d, 40);
  put32(d, uint32_t(c.w));
  put32(d, uint32_t(c.h * 2));  // colour rows and AND-mask rows
  put16(d, 1);
  put16(d, 32);
  put32(d, 0);
  put32(d, uint32_t(c.w * c.h * 4) + mask_row_bytes(c.w) * uint32_t(c.h));
  put32(d, 0);
  put32(d, 0);
  put32(d, 0);
  put32(d, 0);
  for (int y = c.h - 1; y >= 0; --y)
    for (int x = 0; x < c.w; ++x) put32(d, c.argb[size_t(y) * c.w + x]);
  for (int y = c.h - 1; y >= 0; --y) {
    std::string row(mask_row_bytes(c.w), '\0');
    for (int x = 0; x < c.w; ++x)
      if ((c.argb[size_t(y) * c.w + x] >> 24) == 0) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
    d += row;
  }
  return d;
}

std::string ico_file(const std::vector<Canvas>& frames) {
  std::string head, body;
  put16(head, 0);
  put16(head, 1);
  put16(head, uint32_t(frames.size()));
  uint32_t offset = uint32_t(6 + 16 * frames.size());
  for (const Canvas& c : frames) {
    std::string data = ico_frame_data(c);
    head += char(c.w >= 256 ? 0 : c.w);
    head += char(c.h >= 256 ? 0 : c.h);
    head += char(0);  // colour count: not a palette frame
    head += char(0);
    put16(head, 1);
    put16(head, 32);
    put32(head, uint32_t(data.size()));
    put32(head, offset);
    offset += uint32_t(data.size());
    body += data;
  }
  return head + body;
}

std::string bmp24_file(const Canvas& c) {
  uint32_t row = uint32_t((c.w * 3 + 3) / 4 * 4);
  uint32_t pixels = row * uint32_t(c.h);
  std::string d = "BM";
  put32(d, 54 + pixels);
  put32(d, 0);
  put32(d, 54);
  put32(d, 40);
  put32(d, uint32_t(c.w));
  put32(d, uint32_t(c.h));
  put16(d, 1);
  put16(d, 24);
  put32(d, 0);
  put32(d, pixels);
  put32(d, 2835);
  put32(d, 2835);
  put32(d, 0);
  put32(d, 0);
  for (int y = c.h - 1; y >= 0; --y) {
    std::string line;
    for (int x = 0; x < c.w; ++x) {
      uint32_t p = c.argb[size_t(y) * c.w + x];
      line += char(p & 0xFF);
      line += char(p >> 8 & 0xFF);
      line += char(p >> 16 & 0xFF);
    }
    line.resize(row, '\0');
    d += line;
  }
  return d;
}

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "icongen: cannot write %s\n", path.string().c_str());
  return bool(out);
}

constexpr int kFrames = 7;

std::vector<Canvas> seven(const Canvas& c) { return std::vector<Canvas>(kFrames, c); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen <icon folder>\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  // Frames 1-5 of the warning sign sit in a small box, frames 6-7 beside a longer text.
  std::vector<Canvas> warn(5, draw_warning(32));
  warn.push_back(draw_warning(48));
  warn.push_back(draw_warning(48));

  struct Output {
    const char* name;
    std::vector<Canvas> frames;
  };
  const Output icons[] = {
      {"left.ico", seven(draw_arrow(48, 2))},   {"right.ico", seven(draw_arrow(48, 0))},
      {"up.ico", seven(draw_arrow(48, 3))},     {"dn.ico", seven(draw_arrow(48, 1))},
      {"ot.ico", seven(draw_question(32))},     {"film.ico", seven(draw_film(72))},
      {"invalid.ico", seven(draw_invalid(64))}, {"ko.ico", seven(draw_cross(32))},
      {"oke.ico", seven(draw_tick(32))},        {"sup.ico", seven(draw_triangle(20, true))},
      {"sdn.ico", seven(draw_triangle(20, false))}, {"warn.ico", warn},
      {"plus.ico", seven(draw_sign_tile(16, true))}, {"minus.ico", seven(draw_sign_tile(16, false))},
      {"ok.ico", seven(draw_tick(16))},
  };
  bool ok = true;
  for (const Output& o : icons) ok = write_file(dir / o.name, ico_file(o.frames)) && ok;
  ok = write_file(dir / "dvojsipka.bmp", bmp24_file(draw_spinner())) && ok;
  return ok ? 0 : 1;
}
