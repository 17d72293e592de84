// 2-D drawing on the destination: points, lines, boxes, image copies and colours.
// Every rectangle includes both corners, which may come in any order; every coordinate is
// rounded half-even; everything is clipped to the image.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/draw/blend.h"
#include "platform/image_store.h"
#include "platform/images/raster.h"

namespace {

bool draws_nothing(const Image& img, Color color) {
  return img.mode != IMAGE_256 && (color >> 24) == 0;
}

// Every pixel of a clipped rectangle replaced by `value`, blending nothing. One row filled,
// the others copied from it: the copy is the faster store loop, but for a line or two of
// pixels the call costs more than the stores.
void fill_rows(Image& img, PixelRect r, uint32_t value) {
  uint32_t* first = row_of(img, r.y1) + r.x1;
  size_t n = static_cast<size_t>(r.x2 - r.x1 + 1);
  if (n <= 2) {
    for (int y = r.y1; y <= r.y2; ++y) std::fill_n(row_of(img, y) + r.x1, n, value);
    return;
  }
  std::fill(first, first + n, value);
  for (int y = r.y1 + 1; y <= r.y2; ++y) std::memcpy(row_of(img, y) + r.x1, first, n * 4);
}

void fill_rect(Image& img, PixelRect r, Color color) {
  if (draws_nothing(img, color) || !rect_clip(r, img)) return;
  image_drawn(img, r.x1, r.y1, r.x2, r.y2);
  bool replace = img.mode == IMAGE_256 || (color >> 24) == 255;
  uint32_t value = img.mode == IMAGE_256 ? (color & 255) : color;
  if (replace) {
    fill_rows(img, r, value);
    return;
  }
  size_t n = static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y) blend_row_color(row_of(img, y) + r.x1, n, color);
}

void plot(Image& img, int x, int y, Color color) {
  if (!pixel_inside(img, x, y)) return;
  image_drawn(img, x, y, x, y);
  store_pixel(img, row_of(img, y)[x], color);
}

// Pixels of the line from a to b along its longer axis, the other coordinate rounded
// (halves away from a). Only the steps that fall inside the image are visited, so a line
// with far-away end points costs no more than one across the image.
void line_pixels(Image& img, int ax, int ay, int bx, int by, Color color) {
  bool x_major = std::abs(int64_t(bx) - ax) >= std::abs(int64_t(by) - ay);
  int64_t a_major = x_major ? ax : ay, b_major = x_major ? bx : by;
  int64_t a_minor = x_major ? ay : ax, b_minor = x_major ? by : bx;
  int64_t major_size = x_major ? img.width : img.height;
  int64_t n = std::abs(b_major - a_major), m = std::abs(b_minor - a_minor);
  int64_t step = b_major >= a_major ? 1 : -1, minor_step = b_minor >= a_minor ? 1 : -1;
  // Steps i in [0, n] whose major coordinate a_major + i*step lies in [0, major_size - 1].
  int64_t lo = 0, hi = n;
  if (step > 0) {
    lo = std::max(lo, -a_major);
    hi = std::min(hi, major_size - 1 - a_major);
  } else {
    lo = std::max(lo, a_major - (major_size - 1));
    hi = std::min(hi, a_major);
  }
  for (int64_t i = lo; i <= hi; ++i) {
    int64_t major = a_major + i * step;
    int64_t minor = a_minor + (n == 0 ? 0 : (2 * i * m + n) / (2 * n)) * minor_step;
    int64_t x = x_major ? major : minor, y = x_major ? minor : major;
    plot(img, static_cast<int>(x), static_cast<int>(y), color);
  }
}

// The outline: each pixel once, so a translucent colour blends evenly all round.
void outline_rect(Image& img, PixelRect r, Color color) {
  if (draws_nothing(img, color)) return;
  fill_rect(img, {r.x1, r.y1, r.x2, r.y1}, color);
  if (r.y2 != r.y1) fill_rect(img, {r.x1, r.y2, r.x2, r.y2}, color);
  if (r.y2 - r.y1 < 2) return;
  fill_rect(img, {r.x1, r.y1 + 1, r.x1, r.y2 - 1}, color);
  if (r.x2 != r.x1) fill_rect(img, {r.x2, r.y1 + 1, r.x2, r.y2 - 1}, color);
}

Color foreground() {
  const Image* img = dest_read();
  return img ? img->foreground : 0xFFFFFFFF;
}

// ---------------------------------------------------------------- image copies

// The first and last positions of a monotonic index map whose index lies in [0, size);
// first > last when none does.
void span_inside(const std::vector<int>& map, int size, int& first, int& last) {
  first = 0;
  last = static_cast<int>(map.size()) - 1;
  while (first <= last && (map[first] < 0 || map[first] >= size)) ++first;
  while (last >= first && (map[last] < 0 || map[last] >= size)) --last;
}

// Four independent accumulators over pairs of pixels: the scan must stay far cheaper than
// the copy it allows.
bool row_opaque(const uint32_t* p, int n) {
  uint64_t a0 = ~uint64_t(0), a1 = a0, a2 = a0, a3 = a0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w[4];
    std::memcpy(w, p + i, sizeof w);
    a0 &= w[0];
    a1 &= w[1];
    a2 &= w[2];
    a3 &= w[3];
  }
  uint64_t all = a0 & a1 & a2 & a3;
  uint32_t rest = static_cast<uint32_t>(all) & static_cast<uint32_t>(all >> 32);
  for (; i < n; ++i) rest &= p[i];
  return (rest >> 24) == 255;
}

// The row's pixels at xs[0 .. n - 1] gathered into `run`; whether all are opaque.
bool gather_row(const uint32_t* srow, const int* xs, int n, uint32_t* run) {
  uint32_t all = ~0u;
  for (int k = 0; k < n; ++k) {
    const uint32_t v = srow[xs[k]];
    run[k] = v;
    all &= v;
  }
  return (all >> 24) == 255;
}

// Source and destination in ARGB: each pixel blended over its destination, which for an
// opaque pixel is a plain copy. Pixels from outside the source draw nothing. A source known
// to be opaque is copied straight.
void put_colour_row(const uint32_t* srow, const int* xs, int n, bool contiguous,
                    bool opaque_source, uint32_t* drow, std::vector<uint32_t>& run) {
  if (opaque_source && !contiguous) {
    for (int k = 0; k < n; ++k) drow[k] = srow[xs[k]];
    return;
  }
  const uint32_t* from = srow + xs[0];
  bool opaque = opaque_source;
  if (!contiguous) {
    opaque = gather_row(srow, xs, n, run.data());
    from = run.data();
  } else if (!opaque) {
    opaque = row_opaque(from, n);
  }
  if (opaque)
    std::memcpy(drow, from, static_cast<size_t>(n) * 4);
  else
    blend_row(drow, from, static_cast<size_t>(n));
}

// A row where either image holds palette indices, pixel by pixel.
void put_indexed_row(const Image& src, const uint32_t* srow, int sy, const int* xs, int n,
                     Image& dst, uint32_t* drow) {
  const bool index_copy = src.mode == IMAGE_256 && dst.mode == IMAGE_256;
  for (int k = 0; k < n; ++k) {
    int sx = xs[k];
    if (index_copy) {
      if (static_cast<int>(srow[sx]) != src.transparent_index) drow[k] = srow[sx];
    } else if (src.mode == IMAGE_256) {
      uint32_t color = image_color_at(src, sx, sy);
      if (color >> 24) store_pixel(dst, drow[k], color);
    } else if (srow[sx] >> 24) {
      store_pixel(dst, drow[k], srow[sx]);
    }
  }
}

// Copies the source rectangle (sx1, sy1)-(sx2, sy2) into the destination rectangle
// (dx1, dy1)-(dx2, dy2), both inclusive and unordered; a reversed axis in exactly one of
// them mirrors the copy. Source pixels outside the source image are not drawn.
void put_rect(const Image& source, int sx1, int sy1, int sx2, int sy2, Image& dst, int dx1,
              int dy1, int dx2, int dy2) {
  bool mirror_x = (sx2 < sx1) != (dx2 < dx1), mirror_y = (sy2 < sy1) != (dy2 < dy1);
  PixelRect s{std::min(sx1, sx2), std::min(sy1, sy2), std::max(sx1, sx2), std::max(sy1, sy2)};
  PixelRect d{std::min(dx1, dx2), std::min(dy1, dy2), std::max(dx1, dx2), std::max(dy1, dy2)};
  int64_t sw = int64_t(s.x2) - s.x1 + 1, sh = int64_t(s.y2) - s.y1 + 1;
  int64_t dw = int64_t(d.x2) - d.x1 + 1, dh = int64_t(d.y2) - d.y1 + 1;
  PixelRect c = d;
  if (!rect_clip(c, dst)) return;
  // Drawing an image onto itself reads from a snapshot.
  Image snapshot;
  const Image* src = &source;
  if (&source == &dst) {
    snapshot = source;
    src = &snapshot;
  }
  // Kept between calls: the many small copies of a frame allocate nothing.
  thread_local std::vector<int> xs, ys;
  thread_local std::vector<uint32_t> run;
  span_map(xs, c.x1 - d.x1, c.x2 - d.x1, dw, sw, mirror_x, s.x1);
  span_map(ys, c.y1 - d.y1, c.y2 - d.y1, dh, sh, mirror_y, s.y1);
  // The map is monotonic: the columns that come from inside the source are one run.
  int k0 = 0, k1 = 0;
  span_inside(xs, src->width, k0, k1);
  if (k0 > k1) return;
  const int n = k1 - k0 + 1;
  image_drawn(dst, c.x1 + k0, c.y1, c.x1 + k1, c.y2);
  bool contiguous = !mirror_x && sw == dw;
  bool colour_rows = src->mode != IMAGE_256 && dst.mode != IMAGE_256;
  if (colour_rows && run.size() < static_cast<size_t>(n)) run.resize(static_cast<size_t>(n));
  for (int i = 0; i < static_cast<int>(ys.size()); ++i) {
    int sy = ys[i];
    if (sy < 0 || sy >= src->height) continue;
    const uint32_t* srow = src->pixels.data() + static_cast<size_t>(sy) * src->width;
    uint32_t* drow = row_of(dst, c.y1 + i) + c.x1 + k0;
    if (colour_rows)
      put_colour_row(srow, xs.data() + k0, n, contiguous, src->opaque == 1, drow, run);
    else
      put_indexed_row(*src, srow, sy, xs.data() + k0, n, dst, drow);
  }
}

// The images of a copy; false, after the invalid-handle error, when either is missing.
bool put_images(Handle source, Handle destination, const Image*& src, Image*& dst) {
  src = image_read_checked(source);
  dst = src ? dest_or(destination) : nullptr;
  return dst != nullptr;
}

}  // namespace

// The division is stepped, not done per pixel.
void span_map(std::vector<int>& map, int64_t first, int64_t last, int64_t dst_size,
              int64_t src_size, bool mirror, int64_t origin) {
  map.resize(static_cast<size_t>(last - first + 1));
  // j = ((2t + 1) * src_size) / (2 * dst_size) as quotient q and remainder r.
  const int64_t den = 2 * dst_size, step = 2 * src_size;
  const int64_t q_step = step / den, r_step = step % den;
  const int64_t num = (2 * first + 1) * src_size;
  int64_t q = num / den, r = num % den;
  for (int& index : map) {
    index = static_cast<int>(origin + (mirror ? src_size - 1 - q : q));
    q += q_step;
    r += r_step;
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
}

// ---------------------------------------------------------------- drawing

void dest_clear(Color color) {
  Image* img = dest_image();
  if (!img) return;
  // The colour replaces every pixel, whatever its alpha.
  image_drawn_all(*img);
  fill_rows(*img, {0, 0, img->width - 1, img->height - 1},
            img->mode == IMAGE_256 ? (color & 255) : color);
  img->cursor_x = img->cursor_y = 0;
}

void pixel_set(double x, double y, Color color) {
  Image* img = dest_image();
  if (img) plot(*img, coord_round(x), coord_round(y), color);
}

void pixel_set(double x, double y) { pixel_set(x, y, foreground()); }

void line_draw(double x1, double y1, double x2, double y2, Color color) {
  Image* img = dest_image();
  if (!img || draws_nothing(*img, color)) return;
  line_pixels(*img, coord_round(x1), coord_round(y1), coord_round(x2), coord_round(y2), color);
}

void line_draw(double x1, double y1, double x2, double y2) {
  line_draw(x1, y1, x2, y2, foreground());
}

void box_draw(double x1, double y1, double x2, double y2, Color color) {
  Image* img = dest_image();
  if (img) outline_rect(*img, rect_ordered(x1, y1, x2, y2), color);
}

void box_draw(double x1, double y1, double x2, double y2) {
  box_draw(x1, y1, x2, y2, foreground());
}

void box_fill(double x1, double y1, double x2, double y2, Color color) {
  Image* img = dest_image();
  if (img) fill_rect(*img, rect_ordered(x1, y1, x2, y2), color);
}

void box_fill(double x1, double y1, double x2, double y2) {
  box_fill(x1, y1, x2, y2, foreground());
}

void image_put(Handle source, double x, double y, Handle destination) {
  const Image* src = nullptr;
  Image* dst = nullptr;
  if (!put_images(source, destination, src, dst)) return;
  int dx = coord_round(x), dy = coord_round(y);
  put_rect(*src, 0, 0, src->width - 1, src->height - 1, *dst, dx, dy, dx + src->width - 1,
           dy + src->height - 1);
}

void image_put_scaled(Handle source, double x1, double y1, double x2, double y2,
                      Handle destination) {
  const Image* src = nullptr;
  Image* dst = nullptr;
  if (!put_images(source, destination, src, dst)) return;
  put_rect(*src, 0, 0, src->width - 1, src->height - 1, *dst, coord_round(x1), coord_round(y1),
           coord_round(x2), coord_round(y2));
}

void image_put_part(Handle source, double sx1, double sy1, double sx2, double sy2, double x1,
                    double y1, double x2, double y2, Handle destination) {
  const Image* src = nullptr;
  Image* dst = nullptr;
  if (!put_images(source, destination, src, dst)) return;
  put_rect(*src, coord_round(sx1), coord_round(sy1), coord_round(sx2), coord_round(sy2), *dst,
           coord_round(x1), coord_round(y1), coord_round(x2), coord_round(y2));
}

void image_put_all(Handle source, Handle destination) {
  const Image* src = nullptr;
  Image* dst = nullptr;
  if (!put_images(source, destination, src, dst)) return;
  put_rect(*src, 0, 0, src->width - 1, src->height - 1, *dst, 0, 0, dst->width - 1,
           dst->height - 1);
}

void image_put_all_part(Handle source, double sx1, double sy1, double sx2, double sy2,
                        Handle destination) {
  const Image* src = nullptr;
  Image* dst = nullptr;
  if (!put_images(source, destination, src, dst)) return;
  put_rect(*src, coord_round(sx1), coord_round(sy1), coord_round(sx2), coord_round(sy2), *dst, 0,
           0, dst->width - 1, dst->height - 1);
}

// ---------------------------------------------------------------- colours

void color_set(Color foreground, Color background) {
  Image* img = dest_image();
  if (!img) return;
  img->foreground = foreground;
  img->background = background;
}

void color_set_foreground(Color foreground) {
  if (Image* img = dest_image()) img->foreground = foreground;
}

void color_set_background(Color background) {
  if (Image* img = dest_image()) img->background = background;
}

Color color_foreground_get() { return foreground(); }

Color color_background_get() {
  const Image* img = dest_read();
  return img ? img->background : 0xFF000000;
}

namespace {
uint32_t channel(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<uint32_t>(std::nearbyint(v));
}
uint32_t channel(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }
}  // namespace

Color color_rgb(double red, double green, double blue) {
  return 0xFF000000 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

Color rgb_pack(int red, int green, int blue) {
  return 0xFF000000 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

Color argb_pack(int red, int green, int blue, int alpha) {
  return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}
