// What a page says was drawn on it since it was last presented, and page copies that put back
// only what was drawn on a copy since: outside those rectangles the pixels must be as they
// were, or a frame would show an old picture where the page changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/headless_fixture.h"
#include "platform/backend.h"
#include "platform/headless/control.h"
#include "platform/image_store.h"
#include "platform/platform.h"

namespace {

class Drawn : public HeadlessTest {};

constexpr int W = 64, H = 48;
constexpr PageRect WHOLE{0, 0, W - 1, H - 1};

std::string text_of(const PageRect& r) {
  if (page_rect_empty(r)) return "none";
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "-" + std::to_string(r.x1) + "," +
         std::to_string(r.y1);
}

// Every pixel of a page, read without marking it drawn on.
std::vector<Color> page_pixels(Handle page) {
  std::vector<Color> all;
  for (int y = 0; y < image_height(page); ++y)
    for (int x = 0; x < image_width(page); ++x) all.push_back(pixel_get(page, x, y));
  return all;
}

// A small picture of a colour of its own.
Handle picture(int w, int h, Color c) {
  const Handle img = image_new(w, h);
  dest_set(img);
  dest_clear(c);
  dest_set(0);
  return img;
}

// The rectangle each drawing step marks on the display page is the one it drew in, clipped to
// the page: no pixel that changed lies outside it, and a step that only sets the drawing
// state marks nothing. The next frame_display empties it.
TEST_F(Drawn, EachDrawingStepMarksWhatItChangedUntilTheNextFrame) {
  struct Case {
    const char* name;
    void (*act)();
    PageRect drawn;
  };
  const Case cases[] = {
      {"pixel", [] { pixel_set(5, 6, 0xFFFF0000); }, {5, 6, 5, 6}},
      {"pixel outside", [] { pixel_set(-1, 3, 0xFFFF0000); }, PAGE_RECT_NONE},
      {"line", [] { line_draw(10, 7, 2, 3, 0xFFFF0000); }, {2, 3, 10, 7}},
      {"outline", [] { box_draw(4, 4, 9, 8, 0xFFFF0000); }, {4, 4, 9, 8}},
      {"cell clipped", [] { box_fill(60, 40, 80, 60, 0xFFFF0000); }, {60, 40, 63, 47}},
      {"see-through box", [] { box_fill(1, 1, 3, 3, 0x00FF0000); }, PAGE_RECT_NONE},
      {"translucent box", [] { box_fill(1, 1, 3, 3, 0x80FF0000); }, {1, 1, 3, 3}},
      {"text", [] { text_print_at(8, 16, "ab"); }, {8, 16, 23, 31}},
      {"text off the page", [] { text_print_at(100, 100, "a"); }, PAGE_RECT_NONE},
      {"printed line", [] { text_print("ab", false); }, {0, 0, 15, 15}},
      {"printed lines scrolling the page",
       [] {
         for (int i = 0; i < 3; ++i) text_print("x", true);
       },
       WHOLE},
      {"picture", [] { image_put(picture(4, 3, 0xFF00FF00), 10, 20); }, {10, 20, 13, 22}},
      {"part of a picture", [] { image_put_part(picture(16, 16, 0xFF0000FF), 0, 0, 3, 3, 30, 30, 37, 37); },
       {30, 30, 37, 37}},
      {"part of another page",
       [] {
         dest_set(2);
         dest_clear(0xFF00FF00);
         dest_set(0);
         image_put_part(2, 0, 0, 7, 7, 40, 2, 47, 9);
       },
       {40, 2, 47, 9}},
      {"triangle",
       [] { triangle_map(picture(8, 8, 0xFF00FF00), 0, 0, 7, 0, 0, 7, 0, 0, 10, 0, 0, 10); },
       {0, 0, 10, 10}},
      {"drawing state",
       [] {
         color_set(0xFF00FF00, 0xFF000000);
         print_mode_set(2);
         font_set(8);
         text_cursor_home();
       },
       PAGE_RECT_NONE},
      {"drawn elsewhere", [] { (void)picture(8, 8, 0xFF00FF00); }, PAGE_RECT_NONE},
      {"clear", [] { dest_clear(0xFF123456); }, WHOLE},
      {"whole page copied onto it",
       [] {
         dest_set(3);
         dest_clear(0xFF00FF00);
         dest_set(0);
         page_copy(3, 0);
       },
       WHOLE},
      {"pixels handed out", [] { image_pixels(0)[W + 1] = 0xFF00FF00; }, WHOLE},
      {"colour made see-through", [] { image_clear_color(0xFF000000, screen_handle()); }, WHOLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::reset();
    screen_set(image_new(W, H));
    frame_display();
    EXPECT_EQ(text_of(headless::frames().back().drawn), text_of(WHOLE)) << "nothing known before";
    const std::vector<Color> before = page_pixels(0);
    c.act();
    const std::vector<Color> after = page_pixels(0);
    frame_display();
    const PageRect drawn = headless::frames().back().drawn;
    EXPECT_EQ(text_of(drawn), text_of(c.drawn));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= drawn.x0 && x <= drawn.x1 && y >= drawn.y0 && y <= drawn.y1;
        if (!inside) {
          ASSERT_EQ(after[y * W + x], before[y * W + x]) << x << "," << y;
        }
      }
    frame_display();
    EXPECT_EQ(text_of(headless::frames().back().drawn), "none") << "the frame after";
  }
}

// A page drawn on by its own image's handle is the same page; a page that became the screen
// anew, or was presented while another one was, says nothing of what it was drawn on since.
TEST_F(Drawn, TheRectangleHoldsOnlySinceTheFrameBefore) {
  const Handle a = image_new(W, H), b = image_new(W, H);
  screen_set(a);
  frame_display();
  dest_set(a);
  box_fill(1, 1, 2, 2, 0xFFFF0000);
  dest_set(0);
  frame_display();
  EXPECT_EQ(text_of(headless::frames().back().drawn), "1,1-2,2");
  screen_set(b);
  box_fill(3, 3, 4, 4, 0xFFFF0000);
  frame_display();
  EXPECT_EQ(text_of(headless::frames().back().drawn), text_of(WHOLE)) << "another image";
  screen_set(a);
  frame_display();
  EXPECT_EQ(text_of(headless::frames().back().drawn), text_of(WHOLE)) << "presented before b";
  screen_set(b);
  dest_set(3);
  dest_clear(0xFF00FF00);
  dest_set(0);
  screen_set(3);  // page 0 a copy of page 3: a page of its own
  frame_display();
  EXPECT_EQ(text_of(headless::frames().back().drawn), text_of(WHOLE)) << "a copy of page 3";
}

// A loop that puts its backdrop back each pass and draws over it: the copy takes back only
// what the pass before drew, and the page comes out as a whole copy would leave it. A
// backdrop drawn on since, or a copy of another page in between, is copied whole again.
TEST_F(Drawn, BackdropPutBackOnlyWhereThePassBeforeDrew) {
  screen_set(image_new(W, H));
  for (int y = 0; y < H; y += 4) box_fill(0, y, W - 1, y + 1, 0xFF000000u | uint32_t(y * 5));
  page_copy(0, 5);
  page_copy(5, 0);
  frame_display();
  struct Pass {
    const char* name;
    void (*before)();  // what happens before the backdrop is put back
    PageRect box;      // what the pass draws
    PageRect drawn;    // what the frame then says was drawn on it
  };
  const Pass passes[] = {
      {"first box", [] {}, {10, 10, 19, 14}, {10, 10, 19, 14}},
      {"moved", [] {}, {30, 20, 33, 40}, {10, 10, 33, 40}},
      {"again", [] {}, {30, 20, 33, 40}, {30, 20, 33, 40}},
      {"backdrop drawn on", [] {
         dest_set(5);
         box_fill(50, 2, 52, 3, 0xFF00FF00);
         dest_set(0);
       }, {1, 1, 2, 2}, WHOLE},
      {"after it", [] {}, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {"another page copied between", [] { page_copy(2, 0); }, {5, 5, 6, 6}, WHOLE},
  };
  int round = 0;
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.name);
    p.before();
    page_copy(5, 0);
    EXPECT_EQ(page_pixels(0), page_pixels(5)) << "the backdrop, every pixel of it";
    box_fill(p.box.x0, p.box.y0, p.box.x1, p.box.y1, 0xFF800000u | uint32_t(++round));
    frame_display();
    EXPECT_EQ(text_of(headless::frames().back().drawn), text_of(p.drawn));
  }
}

}  // namespace
