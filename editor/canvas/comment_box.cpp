// The hover comment: a yellow box of text lines beside a point, joined to it by a pointer
// triangle, each character coloured by its class.
#include <algorithm>
#include <string>

#include "editor/canvas/map_screen.h"
#include "editor/model/model.h"

namespace {

constexpr Color Yellow = 0xFFFFFF00, Grey = 0xFF7F7F7F;
constexpr Color Blue = 0xFF062CFF, Black = 0xFF000000, Red = 0xFFFF0000;

// One edge of the box along one axis: first on the side the rule picks, then on the other
// side when the first runs off the screen, and pulled onto the screen when neither fits.
int BoxEdge(int point, int size, int screen) {
  int after = point + 10, before = point - 10 - size;
  bool fits_after = after + size <= screen - 1, fits_before = before >= 0;
  int edge = screen - point - size - 10 > size ? after : before;
  if (edge == after && !fits_after && fits_before) edge = before;
  if (edge == before && !fits_before && fits_after) edge = after;
  return std::clamp(edge, 0, std::max(0, screen - 1 - size));
}

Color CharacterColor(const std::string& c) {
  Color color = Black;
  if (c == string_upper(c) && c != ":") color = Red;
  int code = char_code(c);
  if (code > 47 && code <= 57) color = Blue;
  return color;
}

// The yellow pointer from the box edge that faces the point to the point itself.
void PointerTriangle(Handle scratch, int bx, int by, int w, int h, int x, int y) {
  double c = bx + w / 2.0;
  int e = y > by ? by + h : by;
  triangle_map(scratch, 0, 0, 19, 0, 19, 19, c - 30, e, c + 30, e, x, y);
  line_draw(c - 30, e, x, y, Grey);
  line_draw(c + 30, e, x, y, Grey);
}

void BoxText(const Array1<std::string>& lines, int n, int bx, int by, int w) {
  print_mode_set(2);
  color_set_foreground(Black);
  for (int i = 1; i <= n; ++i) {
    const std::string& line = lines(i);
    double off = (w - text_width(line)) / 2.0;
    for (int k = 1; k <= static_cast<int>(line.size()); ++k) {
      std::string c = string_mid(line, k, 1);
      color_set_foreground(CharacterColor(c));
      text_print_at(bx + off + 8 * (k - 1), by + 8 * i - 1, c);
    }
  }
}

}  // namespace

void ShowCommentBox(const Array1<std::string>& lines, int16_t x, int16_t y) {
  if (!(CurrentTexture < -1)) return;
  Handle scratch = image_new(20, 20, IMAGE_32);
  Handle dest = dest_get();
  dest_set(scratch);
  dest_clear(Yellow);
  dest_set(dest);
  font_set(8);
  int n = array_ubound(lines);
  int w = 0;
  for (int i = 1; i <= n; ++i) w = std::max(w, text_width(lines(i)));
  w += 10;
  int h = font_height(font_get()) * n + 10;
  int bx = BoxEdge(x, w, image_width(dest)), by = BoxEdge(y, h, image_height(dest));
  box_fill(bx, by, bx + w, by + h, Yellow);
  box_draw(bx, by, bx + w, by + h, Grey);
  box_draw(bx + 2, by + 2, bx + w - 2, by + h - 2, Grey);
  PointerTriangle(scratch, bx, by, w, h, x, y);
  BoxText(lines, n, bx, by, w);
  image_free(scratch);
}
