// Texture-mapped triangles: the 2-D rasteriser, and the queue of the 3-D layer.
//
// Coverage of the 2-D triangle: the destination corners are rounded to whole pixels and
// a pixel is drawn when its centre, taken at its whole-number coordinates, lies inside the
// triangle or on its edges. Corners are therefore drawn, so a texture mapped from its
// pixel corners (0 .. W-1) onto pixel corners (0 .. W) spreads its W columns over W+1
// destination columns. Each drawn pixel takes the source pixel nearest (halves to even) to
// the affine image of its centre, clamped to the source. Two triangles sharing an edge
// both draw its pixels; a translucent source therefore blends twice along it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backend.h"
#include "platform/image_store.h"
#include "platform/images/raster.h"

namespace {

struct Point {
  int64_t x, y;
};

int64_t edge(Point a, Point b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

int source_index(double v, int size) {
  double r = std::nearbyint(v);
  if (!(r >= 0)) return 0;  // also NaN
  if (r > size - 1) return size - 1;
  return static_cast<int>(r);
}

void map_triangle(const Image& source, const double s[3][2], const Point d[3], Image& dst) {
  int64_t area = edge(d[0], d[1], d[2].x, d[2].y);
  if (area == 0) return;  // no inside, nothing to map
  int64_t sign = area > 0 ? 1 : -1;
  area *= sign;
  PixelRect box{static_cast<int>(std::min({d[0].x, d[1].x, d[2].x})),
                static_cast<int>(std::min({d[0].y, d[1].y, d[2].y})),
                static_cast<int>(std::max({d[0].x, d[1].x, d[2].x})),
                static_cast<int>(std::max({d[0].y, d[1].y, d[2].y}))};
  if (!rect_clip(box, dst)) return;
  image_drawn(dst, box.x1, box.y1, box.x2, box.y2);
  for (int y = box.y1; y <= box.y2; ++y) {
    uint32_t* row = row_of(dst, y);
    for (int x = box.x1; x <= box.x2; ++x) {
      // Weight of each corner: the edge opposite it, seen from the pixel.
      int64_t w0 = sign * edge(d[1], d[2], x, y);
      int64_t w1 = sign * edge(d[2], d[0], x, y);
      int64_t w2 = sign * edge(d[0], d[1], x, y);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      // Divided, not multiplied by a reciprocal, so an exact half stays an exact half.
      double u = (double(w0) * s[0][0] + double(w1) * s[1][0] + double(w2) * s[2][0]) / double(area);
      double v = (double(w0) * s[0][1] + double(w1) * s[1][1] + double(w2) * s[2][1]) / double(area);
      uint32_t color = image_color_at(source, source_index(u, source.width),
                                      source_index(v, source.height));
      if ((color >> 24) == 0) continue;  // transparent source pixels are never drawn
      store_pixel(dst, row[x], color);
    }
  }
}

std::vector<Triangle3D> queue3d;

}  // namespace

void triangle_map(Handle source, double sx1, double sy1, double sx2, double sy2, double sx3,
                  double sy3, double x1, double y1, double x2, double y2, double x3, double y3,
                  Handle destination) {
  const Image* src = image_read_checked(source);
  if (!src) return;
  Image* dst = dest_or(destination);
  if (!dst) return;
  Image snapshot;
  if (src == dst) {  // mapping an image onto itself reads from a snapshot
    snapshot = *src;
    src = &snapshot;
  }
  const double s[3][2] = {{sx1, sy1}, {sx2, sy2}, {sx3, sy3}};
  const Point d[3] = {{coord_round(x1), coord_round(y1)},
                      {coord_round(x2), coord_round(y2)},
                      {coord_round(x3), coord_round(y3)}};
  map_triangle(*src, s, d, *dst);
}

void triangle_map_3d(Handle image, double sx1, double sy1, double sx2, double sy2, double sx3,
                     double sy3, double x1, double y1, double z1, double x2, double y2, double z2,
                     double x3, double y3, double z3) {
  const Image* img = image_read(image);
  if (!img || img->mode != IMAGE_HARDWARE) {
    error_raise(ERR_INVALID_HANDLE);
    return;
  }
  Triangle3D t{image,
               {{float(sx1), float(sy1)}, {float(sx2), float(sy2)}, {float(sx3), float(sy3)}},
               {{float(x1), float(y1), float(z1)},
                {float(x2), float(y2), float(z2)},
                {float(x3), float(y3), float(z3)}}};
  queue3d.push_back(t);
}

std::vector<Triangle3D>& triangle3d_queue() { return queue3d; }
