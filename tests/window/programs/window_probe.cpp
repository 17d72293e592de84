// A window with known pixels that reports the input it receives, one line each on
// standard output. Modes:
//   input          draws, presents once, then reports keys, clicks and wheel notches
//                  from a busy loop that presents nothing, until "q" is typed
//   held           reports the buttons held (mouse_button 1 to 3), the space bar held
//                  (key_down 32) and each key event (key_hit), until "q" is typed
//   editor-close   presents at 20 frames a second and never asks for close requests
//   viewer-close   asks close_requested every pass and ends when it reports one
//   text           switches to the text screen and prints a line on it
//   auto           draws without presenting ("drawn"), waits for a key, then returns to
//                  automatic display and draws again ("auto")
//   repeat         presents the same frame 50 times a second; says "steady" after ten of
//                  them, and after ten frames of each change: "c" turns the red square green
//                  or back ("green", "red"); "a" draws a blue square in automatic display
//                  ("auto"); "f" then takes the square away and presents a frame equal to the
//                  one before "a" ("presented")
//   parts FILE     presents a page of many colours ("full"), then a change for each key:
//                  "s" a small block in the middle ("small"), "a" the top left pixel
//                  ("topleft"), "z" the bottom right one ("bottomright"), "e" the right
//                  column and the bottom row ("edges"), "w" every pixel ("whole"), "r" a page
//                  of another size ("resized"), "x" nothing ("same"), "c" a map cell at
//                  230,230 ("cell"), "t" a text at 40,40 ("text"), "p" 64 by 32 pixels of
//                  another page at 600,500 ("part"), "g" a copy of a whole page that differs
//                  in 700,600-709,609 ("page"), "k" the page copied to page 5 and back, then a
//                  box at 100,300-119,309 ("backdrop"), "b" page 5 put back and the box at
//                  130,320-149,329 ("backdrop again"); every change differs from the one before.
//                  After each present the page is written to FILE (width, height, then
//                  0xRRGGBB a pixel, as 32-bit numbers), and the report is followed by what
//                  the window compared and sent (x0 y0 x1 y1 each, as window_present_work)
//   turning FILE [layered] [unshared]
//                  a page of 640 by 480 of blocks with a box on it whose text cursor turns every half
//                  second, presented at rest between the turns (with the 3-D layer under it when "layered": then
//                  the page is see-through but for its blocks, and the layer shows black). After
//                  each present that changed the page, the page is written to FILE as the window
//                  should show it. Keys: "n" closes the box and paints a cell ("closed"), "o"
//                  opens it again ("opened"), "3" queues triangles under the page's blocks every
//                  pass ("3d"), "2" stops ("2d"), "m" shows a message box ("box", then
//                  "answered" once it is answered). Each report is followed by the puts through
//                  shared memory and through the socket and the GL frames so far. "unshared":
//                  the window puts as on a server without shared memory
//   rest           presents once, then rests (frame_rest) pass after pass without presenting
//                  again, until "q" is typed: what the window shows from then on is the
//                  backend's own doing
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void screen_open() {
  Handle screen = image_new(1024, 768);
  screen_set(screen);
  // The rest of the page stays 0x00000000: it must still show black.
  box_fill(100, 100, 199, 199, rgb_pack(255, 0, 0));
  box_fill(300, 100, 399, 199, rgb_pack(0, 255, 0));
  box_fill(500, 100, 599, 199, rgb_pack(0, 0, 255));
  box_fill(0, 700, 1023, 767, rgb_pack(200, 200, 200));
  pixel_set(700, 300, rgb_pack(255, 255, 255));
}

// Every pixel its own colour, shifted by `seed`: a part drawn out of place shows.
void page_paint(int seed) {
  Handle page = display_get();
  int w = image_width(page), h = image_height(page);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixel_set(x, y, rgb_pack((x + seed) & 255, (y * 3 + seed) & 255, (x ^ y) & 255));
}

void page_write(const std::string& file) {
  Handle page = display_get();
  int w = image_width(page), h = image_height(page);
  std::vector<uint32_t> words{uint32_t(w), uint32_t(h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) words.push_back(pixel_get(page, x, y) & 0xFFFFFF);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(words.data(), sizeof(uint32_t), words.size(), f);
  std::fclose(f);
}

std::string rect_text(const PageRect& r) {
  if (page_rect_empty(r)) return "none";
  return std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) + " " +
         std::to_string(r.y1);
}

void parts_loop(const std::string& file) {
  Handle resized = 0;
  int round = 0;  // each change in colours of its own
  dest_set(2);
  dest_clear(rgb_pack(1, 2, 3));
  dest_set(0);
  page_paint(0);
  frame_display();
  page_write(file);
  const PresentWork first = window_present_work();
  say("full: " + rect_text(first.compared) + ", " + rect_text(first.sent));
  for (;;) {
    frame_rest(20);
    while (mouse_poll()) {
    }
    std::string key = key_read();
    if (key.empty()) continue;
    if (key == "q") break;
    Handle page = display_get();
    int w = image_width(page), h = image_height(page);
    std::string report;
    ++round;
    const Color paint = rgb_pack(round * 37 & 255, 255 - (round * 11 & 255), 128);
    if (key == "s") {
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 3; ++x)
          pixel_set(w / 2 + x, h / 2 + y, rgb_pack(255, y * 18, (x * 100 + round * 5) & 255));
      report = "small";
    } else if (key == "a") {
      pixel_set(0, 0, rgb_pack(255, 255, 255));
      report = "topleft";
    } else if (key == "z") {
      pixel_set(w - 1, h - 1, rgb_pack(255, 255, 255));
      report = "bottomright";
    } else if (key == "e") {
      for (int y = 0; y < h; ++y) pixel_set(w - 1, y, rgb_pack(0, 255, y & 255));
      for (int x = 0; x < w; ++x) pixel_set(x, h - 1, rgb_pack(x & 255, 0, 255));
      report = "edges";
    } else if (key == "w") {
      page_paint(77);
      report = "whole";
    } else if (key == "r" && resized == 0) {
      resized = image_new(640, 480);
      screen_set(resized);
      page_paint(5);
      report = "resized";
    } else if (key == "x") {
      report = "same";
    } else if (key == "c") {
      box_fill(230, 230, 252, 252, paint);
      report = "cell";
    } else if (key == "t") {
      print_mode_set(1);
      color_set(paint, rgb_pack(0, 0, round & 255));
      text_print_at(40, 40, "Text");
      report = "text";
    } else if (key == "p") {
      image_put_part(2, 0, 0, 63, 31, 600, 500, 663, 531, DEST_CURRENT);
      dest_set(2);
      dest_clear(paint);
      dest_set(0);
      report = "part";
    } else if (key == "g") {
      page_copy(0, 3);
      dest_set(3);
      box_fill(700, 600, 709, 609, paint);
      dest_set(0);
      page_copy(3, 0);
      report = "page";
    } else if (key == "k") {
      page_copy(0, 5);
      page_copy(5, 0);
      box_fill(100, 300, 119, 309, paint);
      report = "backdrop";
    } else if (key == "b") {
      page_copy(5, 0);
      box_fill(130, 320, 149, 329, paint);
      report = "backdrop again";
    } else {
      continue;
    }
    frame_display();
    page_write(file);
    const PresentWork work = window_present_work();
    say(report + ": " + rect_text(work.compared) + ", " + rect_text(work.sent));
  }
}

// The page as a window shows it: over the 3-D layer, black where it is see-through.
void page_write_shown(const std::string& file, bool layered) {
  const std::string part = file + ".part";
  Handle page = display_get();
  int w = image_width(page), h = image_height(page);
  std::vector<uint32_t> words{uint32_t(w), uint32_t(h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = pixel_get(page, x, y);
      words.push_back(layered && (c >> 24) == 0 ? 0 : c & 0xFFFFFF);
    }
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(words.data(), sizeof(uint32_t), words.size(), f);
  std::fclose(f);
  std::rename(part.c_str(), file.c_str());  // a reader never sees half a page
}

// Blocks of colour, each opaque, and `cells` painted cells; between the blocks the page is dark
// grey, or see-through when layered.
void backdrop_paint(bool layered, int cells) {
  dest_clear(layered ? 0 : rgb_pack(20, 20, 20));
  for (int y = 0; y < 480; y += 64)
    for (int x = 0; x < 640; x += 64)
      box_fill(x + 2, y + 2, x + 61, y + 61, rgb_pack(x / 3, y / 2, (x + y) / 5 & 255));
  for (int i = 0; i < cells; ++i) box_fill(66 + 10 * i, 66, 73 + 10 * i, 73, rgb_pack(255, 255, 0));
}

constexpr int BOX_X0 = 150, BOX_Y0 = 180, BOX_X1 = 490, BOX_Y1 = 300;

void box_paint(bool cursor) {
  box_fill(BOX_X0, BOX_Y0, BOX_X1, BOX_Y1, rgb_pack(155, 127, 127));
  box_fill(BOX_X0 + 20, BOX_Y0 + 60, BOX_X1 - 20, BOX_Y0 + 90, rgb_pack(255, 255, 255));
  box_fill(BOX_X0 + 30, BOX_Y0 + 64, BOX_X0 + 31, BOX_Y0 + 86,
           cursor ? rgb_pack(0, 0, 0) : rgb_pack(255, 255, 255));
}

std::string work_text() {
  const PresentWork w = window_present_work();
  return std::to_string(w.shared_puts) + " " + std::to_string(w.plain_puts) + " " +
         std::to_string(w.gl_frames);
}

// A magenta square in front of the camera, behind the block right below the page's middle
// (322..381, 258..317): where the page failed to cover it, it would show.
void triangles_queue(Handle image) {
  const double x0 = 0.048, x1 = 0.128, y0 = -0.172, y1 = -0.092, z = -1;
  triangle_map_3d(image, 0, 0, 7, 0, 0, 7, x0, y1, z, x1, y1, z, x0, y0, z);
  triangle_map_3d(image, 7, 0, 7, 7, 0, 7, x1, y1, z, x1, y0, z, x0, y0, z);
}

void turning_loop(const std::string& file, bool layered) {
  screen_set(image_new(640, 480));
  Handle img = image_new(8, 8);
  dest_set(img);
  dest_clear(rgb_pack(255, 0, 255));
  dest_set(0);
  Handle texture = image_copy(img, IMAGE_HARDWARE);
  image_free(img);
  int cells = 0;
  backdrop_paint(layered, cells);
  bool open = true, cursor = true, three_d = false;
  box_paint(cursor);
  float turn_at = timer_seconds() + 9;  // ticks of 1/18.2 s: half a second
  for (;;) {
    // At rest between the cursor's turns, as a program's dialog is.
    if (open) frame_wake_after(turn_at);
    frame_rest(20);
    while (mouse_poll()) {
    }
    std::string key = key_read(), report;
    bool changed = false;
    if (key == "q") break;
    if (key == "n" && open) {
      open = false;
      backdrop_paint(layered, ++cells);
      report = "closed";
    } else if (key == "o" && !open) {
      open = true;
      report = "opened";
    } else if (key == "3") {
      three_d = true;
      report = "3d";
    } else if (key == "2") {
      three_d = false;
      report = "2d";
    } else if (key == "m") {
      say("box");
      backend().error_box("Probe", "A box over the window");
      report = "answered";
    }
    if (open && timer_seconds() >= turn_at) {
      turn_at = timer_seconds() + 9;
      cursor = !cursor;
      changed = true;
    }
    if (open) box_paint(cursor);
    if (three_d) triangles_queue(texture);
    frame_display();
    if (changed || !report.empty()) page_write_shown(file, layered);
    if (!report.empty()) say(report + ": " + work_text());
  }
}

void input_loop() {
  for (;;) {
    while (mouse_poll()) {
      if (mouse_wheel() != 0) say("wheel " + std::to_string(mouse_wheel()));
      static bool held = false;
      bool left = mouse_button(1) != 0;
      if (left && !held)
        say("click " + std::to_string(mouse_x()) + " " + std::to_string(mouse_y()));
      held = left;
    }
    std::string key = key_read();
    if (key.empty()) continue;
    if (key == "q") break;
    std::string codes = "key";
    for (unsigned char c : key) codes += " " + std::to_string(c);
    say(codes);
  }
}

// Every change of what is held, and every key event, as the numbers the program reads.
void held_loop() {
  std::string buttons = "buttons 0 0 0";
  int space = 0;
  for (;;) {
    while (mouse_poll()) {
      std::string now = "buttons " + std::to_string(mouse_button(1)) + " " +
                        std::to_string(mouse_button(2)) + " " + std::to_string(mouse_button(3));
      if (now != buttons) say(now);
      buttons = now;
    }
    int down = key_down(32);
    if (down != space) say("space " + std::to_string(down));
    space = down;
    int hit = key_hit();
    if (hit == 'q') break;
    if (hit != 0) say("hit " + std::to_string(hit));
  }
}

// Presents the page ten times in the loop's own pace, then says what it shows.
void present_steadily(const std::string& report) {
  for (int i = 0; i < 10; ++i) {
    frame_limit(50);
    frame_display();
  }
  say(report);
}

void repeat_loop() {
  Handle saved = image_new(1024, 768);
  bool green = false, automatic = false;
  present_steadily("steady");
  for (;;) {
    std::string key = key_read();
    if (key == "q") break;
    if (key == "c" && !automatic) {
      green = !green;
      box_fill(100, 100, 199, 199, green ? rgb_pack(0, 255, 0) : rgb_pack(255, 0, 0));
      present_steadily(green ? "green" : "red");
    } else if (key == "a" && !automatic) {
      automatic = true;
      page_copy(display_get(), saved);
      display_auto();
      box_fill(800, 400, 900, 500, rgb_pack(0, 0, 255));
      say("auto");
    } else if (key == "f" && automatic) {
      automatic = false;
      page_copy(saved, display_get());
      present_steadily("presented");
    } else if (automatic) {
      delay(0.02);
    } else {
      frame_limit(50);
      frame_display();
    }
  }
  image_free(saved);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "input";
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (mode == "turning" && std::find(args.begin(), args.end(), "unshared") != args.end())
    window_shared_puts_refused_set(true);
  platform_start(1, argv, BACKEND_WINDOW);
  if (mode == "text") {
    screen_set_text_mode();
    text_print("TEXT SCREEN");
    frame_display();
    say("ready");
    key_wait(30);
    return 0;
  }
  screen_open();
  frame_display();
  say("ready");
  if (mode == "input") {
    input_loop();
    say("done");
  } else if (mode == "held") {
    held_loop();
    say("done");
  } else if (mode == "auto") {
    box_fill(600, 400, 700, 500, rgb_pack(0, 255, 0));
    say("drawn");
    key_wait();
    key_clear();
    display_auto();
    box_fill(800, 400, 900, 500, rgb_pack(0, 0, 255));
    say("auto");
    while (key_read() != "q") delay(0.01);
  } else if (mode == "repeat") {
    repeat_loop();
  } else if (mode == "turning") {
    const bool layered = std::find(args.begin(), args.end(), "layered") != args.end();
    if (layered) display_order_set();
    turning_loop(argc > 2 ? argv[2] : "page", layered);
  } else if (mode == "parts") {
    parts_loop(argc > 2 ? argv[2] : "page");
  } else if (mode == "rest") {
    for (;;) {
      frame_rest(20);
      while (mouse_poll()) {
      }
      if (key_read() == "q") break;
    }
  } else if (mode == "editor-close") {
    for (;;) {
      while (mouse_poll()) {
      }
      frame_limit(20);
      frame_display();
    }
  } else if (mode == "viewer-close") {
    for (;;) {
      if (close_requested()) {
        say("close requested");
        program_halt();
      }
      frame_display();
    }
  }
  return 0;
}
