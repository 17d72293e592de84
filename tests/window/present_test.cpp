// The 2-D screen in a real window: its pixels on the display, the keys and clicks that
// reach the program from a loop that presents nothing, close requests, the text screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "display_support.h"

using namespace display_test;

namespace {

class WindowPresent : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(display_name().empty()) << "Xvfb did not start"; }
  void TearDown() override { kill_child(child); }

  // Starts window_probe in a mode and waits for its first frame.
  void start(const std::string& mode) {
    child = spawn({program_path("window_probe"), mode});
    std::string line;
    ASSERT_TRUE(read_line(child, line)) << stderr_text(child);
    ASSERT_EQ(line, "ready");
    window = window_find("window_probe");
    ASSERT_NE(window, 0u);
    geometry = window_geometry(window);
  }

  void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    ASSERT_EQ(run_tool(all), 0);
  }

  Child child;
  unsigned long window = 0;
  Geometry geometry;
};

TEST_F(WindowPresent, PresentedPageIsOnTheScreenPixelForPixel) {
  start("input");
  EXPECT_EQ(geometry.width, 1024);
  EXPECT_EQ(geometry.height, 768);
  Shot shot = screenshot_until([&](const Shot& s) {
    return s.at(geometry.x + 150, geometry.y + 150) == 0xFF0000;
  });
  ASSERT_GT(shot.width, 0);
  struct Spot {
    int x, y;
    uint32_t rgb;
  } spots[] = {
      {150, 150, 0xFF0000}, {100, 100, 0xFF0000}, {199, 199, 0xFF0000}, {200, 200, 0x000000},
      {350, 150, 0x00FF00}, {550, 150, 0x0000FF}, {700, 300, 0xFFFFFF}, {699, 300, 0x000000},
      {701, 300, 0x000000}, {700, 299, 0x000000}, {800, 400, 0x000000},  // alpha 0 shows black
      {0, 700, 0xC8C8C8},   {1023, 767, 0xC8C8C8}, {0, 699, 0x000000},
  };
  for (const Spot& s : spots)
    EXPECT_EQ(shot.at(geometry.x + s.x, geometry.y + s.y), s.rgb) << s.x << "," << s.y;
}

TEST_F(WindowPresent, ExposedWindowShowsTheLastFrameAgain) {
  start("input");
  auto red = [&](const Shot& s) { return s.at(geometry.x + 150, geometry.y + 150) == 0xFF0000; };
  ASSERT_TRUE(red(screenshot_until(red)));
  cover_and_uncover();
  // The program only polls; the pump serves the exposure.
  Shot shot = screenshot_until(red);
  EXPECT_TRUE(red(shot));
  EXPECT_EQ(shot.at(geometry.x + 550, geometry.y + 150), 0x0000FFu);
  EXPECT_EQ(shot.at(geometry.x + 800, geometry.y + 400), 0x000000u);
}

// A program resting between passes that present nothing: the window, uncovered, is whole again
// by the backend alone, while the program sleeps on.
TEST_F(WindowPresent, ExposedWindowOfARestingProgramShowsTheLastFrameAgain) {
  start("rest");
  auto whole = [&](const Shot& s) {
    return s.at(geometry.x + 150, geometry.y + 150) == 0xFF0000 &&
           s.at(geometry.x + 550, geometry.y + 150) == 0x0000FF &&
           s.at(geometry.x + 10, geometry.y + 710) == 0xC8C8C8;
  };
  ASSERT_TRUE(whole(screenshot_until(whole)));
  for (int round = 0; round < 2; ++round) {
    cover_and_uncover();
    Shot shot = screenshot_until(whole);
    EXPECT_TRUE(whole(shot)) << "uncovered " << round + 1;
    EXPECT_EQ(shot.at(geometry.x + 800, geometry.y + 400), 0x000000u);
  }
  xdotool({"mousemove", "512", "384", "key", "q"});
  EXPECT_EQ(wait_exit(child), 0);
}

// A program at rest presents the same frame over and over; the window must still show
// every change that follows, a frame equal to an older one, and its picture after an
// exposure or after automatic display showed something else.
TEST_F(WindowPresent, EveryFrameShowsAfterAStretchOfIdenticalOnes) {
  start("repeat");
  std::string line;
  ASSERT_TRUE(read_line(child, line));
  ASSERT_EQ(line, "steady");
  auto at = [g = geometry](int x, int y, uint32_t rgb) {
    return [=](const Shot& s) { return s.at(g.x + x, g.y + y) == rgb; };
  };
  auto red = at(150, 150, 0xFF0000), green = at(150, 150, 0x00FF00);
  auto blue_square = at(850, 450, 0x0000FF), no_square = at(850, 450, 0x000000);
  auto green_with = [&](auto square) { return [=](const Shot& s) { return green(s) && square(s); }; };
  EXPECT_TRUE(red(screenshot_until(red)));
  cover_and_uncover();
  Shot exposed = screenshot_until(red);
  EXPECT_TRUE(red(exposed));
  EXPECT_EQ(exposed.at(geometry.x + 550, geometry.y + 150), 0x0000FFu);

  struct Step {
    const char* key;
    const char* report;
    std::function<bool(const Shot&)> shown;
  } steps[] = {
      {"c", "green", green}, {"c", "red", red},  // back to a picture presented before
      {"c", "green", green}, {"a", "auto", green_with(blue_square)},
      {"f", "presented", green_with(no_square)},  // equal to the last frame, but the window showed more
  };
  for (const Step& step : steps) {
    xdotool({"mousemove", "512", "384", "key", step.key});
    ASSERT_TRUE(read_line(child, line)) << step.key;
    ASSERT_EQ(line, step.report);
    Shot shot = screenshot_until(step.shown);
    EXPECT_TRUE(step.shown(shot)) << step.report;
  }
  xdotool({"key", "q"});
  EXPECT_EQ(wait_exit(child), 0);
}

// The page a program presented, as it wrote it: 0xRRGGBB a pixel.
struct Page {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
};

Page page_read(const std::string& file) {
  Page page;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return page;
  uint32_t size[2] = {0, 0};
  if (std::fread(size, sizeof(uint32_t), 2, f) == 2 && size[0] <= 4096 && size[1] <= 4096) {
    std::vector<uint32_t> rgb(size_t(size[0]) * size[1]);
    if (std::fread(rgb.data(), sizeof(uint32_t), rgb.size(), f) == rgb.size()) {
      page.width = int(size[0]);
      page.height = int(size[1]);
      page.rgb = std::move(rgb);
    }
  }
  std::fclose(f);
  return page;
}

// How many pixels of the window differ from the page, and the first of them.
struct Difference {
  long count = 0;
  int x = -1, y = -1;
  uint32_t shown = 0, presented = 0;
};

Difference page_difference(const Shot& shot, const Geometry& g, const Page& page) {
  Difference d;
  if (shot.width == 0 || g.width != page.width || g.height != page.height) {
    d.count = -1;
    return d;
  }
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      uint32_t presented = page.rgb[size_t(y) * page.width + x];
      uint32_t shown = shot.at(g.x + x, g.y + y);
      if (shown == presented) continue;
      if (d.count++ == 0) d = {1, x, y, shown, presented};
    }
  return d;
}

// A frame that differs from the one shown in a part may be put on the screen by that part
// alone: whatever the part, and after an exposure or a change of size, the window shows
// every pixel of the page presented. Only what was drawn on the page since it was last
// presented is compared with the page shown, and only what differs in it is sent: a cell, a
// text, a part of another page, a backdrop put back over a box cost their own rectangle, a
// copy of a whole page that differs in a part is compared whole and sent in that part.
TEST_F(WindowPresent, EveryPartOfAChangedPageShowsAndOnlyWhatWasDrawnIsComparedAndSent) {
  char folder_name[] = "/tmp/present_parts_XXXXXX";
  ASSERT_NE(mkdtemp(folder_name), nullptr);
  const std::string folder = folder_name, file = folder + "/page";
  child = spawn({program_path("window_probe"), "parts", file});
  std::string line;
  ASSERT_TRUE(read_line(child, line)) << stderr_text(child);
  ASSERT_EQ(line, "ready");
  window = window_find("window_probe");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(read_line(child, line));

  const char* whole = "0 0 1023 767";
  const char* small = "512 384 514 397";
  struct Step {
    const char* key;  // nullptr for the first frame, "" for an exposure
    const char* report;
    const char* compared;
    const char* sent;
    // Just after a change of size, which the window may learn of only now: then the frame goes
    // whole, nothing compared.
    bool sent_whole_too = false;
  } steps[] = {
      {nullptr, "full", whole, whole},
      {"s", "small", small, small},
      {"a", "topleft", "0 0 0 0", "0 0 0 0"},
      {"z", "bottomright", "1023 767 1023 767", "1023 767 1023 767"},
      {"s", "small", small, small},
      {"", "exposed", nullptr, nullptr},
      {"s", "small", small, small},
      {"c", "cell", "230 230 252 252", "230 230 252 252"},
      {"t", "text", "40 40 71 55", "40 40 71 55"},
      {"p", "part", "600 500 663 531", "600 500 663 531"},
      {"g", "page", whole, "700 600 709 609"},
      {"k", "backdrop", whole, "100 300 119 309"},
      {"b", "backdrop again", "100 300 149 329", "100 300 149 329"},
      {"b", "backdrop again", "130 320 149 329", "130 320 149 329"},
      {"e", "edges", whole, whole},
      {"w", "whole", whole, whole},
      {"x", "same", "none", "none"},
      {"r", "resized", "none", "0 0 639 479"},
      {"s", "small", "320 240 322 253", "320 240 322 253", true},
      {"a", "topleft", "0 0 0 0", "0 0 0 0", true},
      {"", "exposed", nullptr, nullptr},
      {"s", "small", "320 240 322 253", "320 240 322 253"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.report);
    if (step.key == nullptr || *step.key != 0) {
      if (step.key != nullptr) {
        Geometry now = window_geometry(window);
        xdotool({"mousemove", std::to_string(now.x + now.width / 2),
                 std::to_string(now.y + now.height / 2), "key", step.key});
        ASSERT_TRUE(read_line(child, line));
      }
      const std::string compared = std::string(step.compared), sent = std::string(step.sent);
      const std::string expected = std::string(step.report) + ": " + compared + ", " + sent;
      if (step.sent_whole_too && line == std::string(step.report) + ": none, 0 0 639 479")
        line = expected;
      EXPECT_EQ(line, expected);
    } else {
      cover_and_uncover();
    }
    Page page = page_read(file);
    ASSERT_GT(page.width, 0);
    Geometry g;
    auto equal = [&](const Shot& s) {
      g = window_geometry(window);
      return page_difference(s, g, page).count == 0;
    };
    Shot shot = screenshot_until(equal);
    Difference d = page_difference(shot, g, page);
    EXPECT_EQ(d.count, 0) << "first at " << d.x << "," << d.y << ": shows " << std::hex << d.shown
                          << " for " << d.presented;
  }
  xdotool({"key", "q"});
  EXPECT_EQ(wait_exit(child), 0);
  std::remove(file.c_str());
  rmdir(folder.c_str());
}

// How many pixels of a window that shows a page stretched over it differ from the page: a window
// pixel shows the page pixel its centre falls in, or one beside it for the rounding.
long stretched_difference(const Shot& shot, const Geometry& g, const Page& page) {
  if (shot.width == 0 || page.width == 0 || g.width <= 0 || g.height <= 0) return -1;
  long count = 0;
  auto at = [&](int x, int y) {
    return page.rgb[size_t(std::clamp(y, 0, page.height - 1)) * page.width +
                    size_t(std::clamp(x, 0, page.width - 1))];
  };
  // Only what lies on the screen can be read back.
  for (int y = 0; y < g.height && g.y + y < shot.height; ++y)
    for (int x = 0; x < g.width && g.x + x < shot.width; ++x) {
      const int px = int((x + 0.5) * page.width / g.width), py = int((y + 0.5) * page.height / g.height);
      const uint32_t shown = shot.at(g.x + x, g.y + y);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = at(px + dx, py + dy) == shown;
      if (!found) ++count;
    }
  return count;
}

// What the window did so far, as a turning probe reports it after its report's name.
struct Counts {
  long shared = -1, plain = -1, gl = -1;
};

Counts counts_of(const std::string& line) {
  Counts c;
  const size_t colon = line.find(": ");
  if (colon != std::string::npos)
    std::sscanf(line.c_str() + colon + 2, "%ld %ld %ld", &c.shared, &c.plain, &c.gl);
  return c;
}

// A window shows the page it was handed whatever happened to it since: resized up, down and
// back while a box's text cursor turns on the page (shrunk straight from one stretched size to
// another, several sizes sent back to back, and back to the page's own size), exposed, unmapped
// and mapped again, a message box drawn over it and answered, the first 3-D frame and back to a
// page alone. A page alone shown unstretched goes by image put only, through shared memory where
// the server offers it and through the socket where it is refused; GL draws the rest.
TEST_F(WindowPresent, WindowShowsThePageAfterResizesExposuresBoxesAnd3DFrames) {
  enum Expect { ANY, PUTS_ONLY, GL_DRAWS };
  struct Step {
    const char* action;  // "size W H [W H...]", "key K report", "expose", "remap", "box"
    Expect expect = ANY;  // what the window did for the step, from the report after it
  };
  struct Sequence {
    const char* name;
    std::vector<std::string> options;  // of the turning probe
    std::vector<Step> steps;
    bool shared;  // whether large puts go through shared memory
  } sequences[] = {
      {"resized with the box open",
       {},
       {{"size 800 600"},
        {"size 512 384"},
        {"size 640 480"},
        {"key n closed"},
        {"key o opened", PUTS_ONLY},
        {"expose"},
        {"key n closed", PUTS_ONLY},
        {"remap"},
        {"box"},
        {"key o opened", PUTS_ONLY},
        {"size 800 600"},
        {"size 640 480"},
        {"key n closed"},
        {"key o opened", PUTS_ONLY},
        {"size 800 600 512 384 640 480"},
        {"size 512 384 800 600 640 480"},
        {"size 640 480 800 600 512 384"},
        {"key n closed"}},
       true},
      {"see-through page over the 3-D layer",
       {"layered"},
       {{"key n closed"},
        {"key 3 3d", GL_DRAWS},
        {"key 2 2d", PUTS_ONLY},
        {"expose"},
        {"key 3 3d", GL_DRAWS},
        {"remap"},  // drawn again by GL, as the 3-D frame was
        {"key 2 2d"},
        {"remap"},
        {"key o opened", PUTS_ONLY},
        {"key n closed", PUTS_ONLY},
        {"key 3 3d", GL_DRAWS},
        {"size 800 600"},
        {"key 2 2d"},
        {"size 640 480"},
        {"key o opened"},
        {"expose"},
        {"key n closed", PUTS_ONLY}},
       true},
      {"a server that refuses shared memory",
       {"unshared"},
       {{"size 512 384"},
        {"size 640 480"},
        {"key n closed"},
        {"expose"},
        {"box"},
        {"key o opened", PUTS_ONLY}},
       false},
  };
  char folder_name[] = "/tmp/present_turning_XXXXXX";
  ASSERT_NE(mkdtemp(folder_name), nullptr);
  const std::string folder = folder_name, file = folder + "/page";
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    std::remove(file.c_str());
    std::vector<std::string> args{program_path("window_probe"), "turning", file};
    args.insert(args.end(), sequence.options.begin(), sequence.options.end());
    child = spawn(args);
    std::string line;
    ASSERT_TRUE(read_line(child, line)) << stderr_text(child);
    ASSERT_EQ(line, "ready");
    window = window_find("window_probe");
    ASSERT_NE(window, 0u);
    Counts last;
    for (const Step& step : sequence.steps) {
      SCOPED_TRACE(step.action);
      char word[16] = {}, report[16] = {};
      int w = 0, h = 0;
      const std::string action = step.action;
      Geometry now = window_geometry(window);
      const std::string middle_x = std::to_string(now.x + now.width / 2),
                        middle_y = std::to_string(now.y + now.height / 2);
      if (std::sscanf(step.action, "size %d %d", &w, &h) == 2) {
        // One size after another, as fast as the tool sends them; the last one stays.
        std::vector<std::string> sizes;
        std::istringstream numbers(action.substr(5));
        while (numbers >> w >> h)
          sizes.insert(sizes.end(), {"windowsize", std::to_string(window), std::to_string(w),
                                     std::to_string(h)});
        xdotool(sizes);
        const double end = display_test::now() + PATIENCE;
        while ((now.width != w || now.height != h) && display_test::now() < end) {
          pause(0.05);
          now = window_geometry(window);
        }
        ASSERT_EQ(now.width, w);
      } else if (std::sscanf(step.action, "key %15s %15s", word, report) == 2) {
        xdotool({"mousemove", middle_x, middle_y, "key", word});
        ASSERT_TRUE(read_line(child, line));
        ASSERT_EQ(line.substr(0, line.find(':')), report);
        const Counts c = counts_of(line);
        if (step.expect == PUTS_ONLY && last.gl >= 0) {
          EXPECT_EQ(c.gl, last.gl) << "drawn by GL: " << line;
          EXPECT_GT(c.shared + c.plain, last.shared + last.plain) << line;
        }
        if (step.expect == GL_DRAWS && last.gl >= 0) {
          EXPECT_GT(c.gl, last.gl) << line;
        }
        if (sequence.shared) {
          EXPECT_GT(c.shared, 0) << "the whole page went through the socket: " << line;
        } else {
          EXPECT_EQ(c.shared, 0) << line;
          EXPECT_GT(c.plain, 0) << line;
        }
        last = c;
      } else if (action == "expose") {
        cover_and_uncover();
      } else if (action == "remap") {
        // Unmapped and mapped again, as when the window is minimised and restored.
        xdotool({"windowunmap", "--sync", std::to_string(window)});
        xdotool({"windowmap", "--sync", std::to_string(window)});
      } else if (action == "box") {
        xdotool({"mousemove", middle_x, middle_y, "key", "m"});
        ASSERT_TRUE(read_line(child, line));
        ASSERT_EQ(line, "box");
        // The box is drawn by GL over the page, in its middle.
        const int bx = now.x + now.width / 2, by = now.y + now.height / 2;
        const Page before = page_read(file);
        ASSERT_GT(before.width, 0);
        const uint32_t page_middle = before.rgb[size_t(before.height / 2) * before.width + before.width / 2];
        screenshot_until([&](const Shot& s) { return s.at(bx, by) != page_middle; });
        xdotool({"key", "Return"});
        ASSERT_TRUE(read_line(child, line));
        ASSERT_EQ(line.substr(0, line.find(':')), "answered");
        last = counts_of(line);
      }
      // The cursor turns on: the window is looked at against the latest page written until they
      // agree, which a window left showing an older picture never does.
      long differ = -1;
      auto shows_page = [&](const Shot& s) {
        const Page page = page_read(file);
        const Geometry g = window_geometry(window);
        if (page.width == 0) return false;
        differ = g.width == page.width && g.height == page.height
                     ? page_difference(s, g, page).count
                     : stretched_difference(s, g, page);
        return differ == 0;
      };
      screenshot_until(shows_page);
      EXPECT_EQ(differ, 0) << "pixels that differ from the page";
    }
    xdotool({"key", "q"});
    EXPECT_EQ(wait_exit(child), 0);
  }
  std::remove(file.c_str());
  rmdir(folder.c_str());
}

TEST_F(WindowPresent, DrawingShowsOnlyWhenPresentedOrInAutomaticDisplay) {
  start("auto");
  std::string line;
  ASSERT_TRUE(read_line(child, line));
  ASSERT_EQ(line, "drawn");
  // The presented frame first, then time enough for a wrongly shown page to appear.
  auto red = [&](const Shot& s) { return s.at(geometry.x + 150, geometry.y + 150) == 0xFF0000; };
  ASSERT_TRUE(red(screenshot_until(red)));
  pause(0.5);
  Shot before = screenshot();
  EXPECT_EQ(before.at(geometry.x + 650, geometry.y + 450), 0x000000u);  // the last frame stays
  xdotool({"mousemove", "512", "384", "key", "c"});
  ASSERT_TRUE(read_line(child, line));
  ASSERT_EQ(line, "auto");
  Shot after = screenshot_until(
      [&](const Shot& s) { return s.at(geometry.x + 850, geometry.y + 450) == 0x0000FF; });
  EXPECT_EQ(after.at(geometry.x + 850, geometry.y + 450), 0x0000FFu);
  EXPECT_EQ(after.at(geometry.x + 650, geometry.y + 450), 0x00FF00u);
  xdotool({"key", "q"});
  EXPECT_EQ(wait_exit(child), 0);
}

TEST_F(WindowPresent, KeysClicksAndWheelReachTheProgramWhileItOnlyPolls) {
  start("input");
  int cx = geometry.x + 300, cy = geometry.y + 200;
  xdotool({"mousemove", std::to_string(cx), std::to_string(cy)});
  xdotool({"click", "1"});
  xdotool({"click", "4"});
  xdotool({"click", "5"});
  struct Key {
    const char* name;
    const char* report;
  } keys[] = {
      {"a", "key 97"},       {"A", "key 65"},       {"Return", "key 13"},  {"Escape", "key 27"},
      {"BackSpace", "key 8"}, {"Tab", "key 9"},     {"Up", "key 0 72"},    {"Down", "key 0 80"},
      {"Left", "key 0 75"},  {"Right", "key 0 77"}, {"Home", "key 0 71"},  {"End", "key 0 79"},
      {"Prior", "key 0 73"}, {"Next", "key 0 81"},  {"Delete", "key 0 83"}, {"space", "key 32"},
  };
  for (const Key& k : keys) xdotool({"key", k.name});
  xdotool({"key", "q"});
  std::vector<std::string> lines = read_rest(child);
  EXPECT_EQ(wait_exit(child), 0);
  auto has = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l) == 1; };
  EXPECT_TRUE(has("click 300 200"));
  EXPECT_TRUE(has("wheel -1"));  // a notch away from the user
  EXPECT_TRUE(has("wheel 1"));
  for (const Key& k : keys) EXPECT_TRUE(has(k.report)) << k.name;
  // Keys arrive in the order typed.
  std::vector<std::string> typed;
  for (const auto& l : lines)
    if (l.rfind("key", 0) == 0) typed.push_back(l);
  ASSERT_EQ(typed.size(), std::size(keys));
  for (size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(typed[i], keys[i].report);
  EXPECT_EQ(lines.back(), "done");
}

// Buttons read -1 while held; the space bar is held between its press and release; key
// events give the character code, or 256 times the scan code for the other keys.
TEST_F(WindowPresent, HeldButtonsHeldKeysAndKeyEventsAsNumbers) {
  start("held");
  std::vector<std::string> lines;
  // The next action is sent only once the program has reported the last one: two actions
  // that reach one pass of its loop together would be reported in the loop's own order
  // (buttons, then keys) rather than in the order they were made.
  auto through = [&](const std::string& last) {
    std::string line;
    while (read_line(child, line)) {
      lines.push_back(line);
      if (line == last) return;
    }
  };
  xdotool({"mousemove", std::to_string(geometry.x + 300), std::to_string(geometry.y + 200)});
  for (const char* button : {"1", "3", "2"}) {
    xdotool({"mousedown", button});
    xdotool({"mouseup", button});
    through("buttons 0 0 0");
  }
  xdotool({"keydown", "space"});
  through("space -1");
  xdotool({"keyup", "space"});
  through("space 0");
  for (const char* key : {"Up", "Escape", "Home", "Next", "q"})
    xdotool({"key", key});
  for (const std::string& line : read_rest(child)) lines.push_back(line);
  EXPECT_EQ(wait_exit(child), 0);
  // The space bar's event may be read in the pass that first sees it held or in the next.
  auto space_event = std::find(lines.begin(), lines.end(), "hit 32");
  ASSERT_NE(space_event, lines.end());
  EXPECT_LT(space_event - lines.begin(),
            std::find(lines.begin(), lines.end(), "space 0") - lines.begin());
  lines.erase(space_event);
  std::vector<std::string> expected = {
      "buttons -1 0 0", "buttons 0 0 0", "buttons 0 -1 0", "buttons 0 0 0", "buttons 0 0 -1",
      "buttons 0 0 0",  "space -1",      "space 0",        "hit 18432",     "hit 27",
      "hit 18176",      "hit 20736",     "done"};
  EXPECT_EQ(lines, expected);
}

// A desktop repeats a held key: the program reads each repeat as another key event, while
// the key stays held from its press to its release, also through repeats that type nothing
// (Ctrl pressed after Space). The program reports each change of what it reads held from a
// loop that reads it over and over; a click after the repeats shows it has read them all.
TEST_F(WindowPresent, AutoRepeatGivesMoreKeyEventsWhileTheKeyStaysHeld) {
  ASSERT_TRUE(auto_repeat_on(100, 30));
  struct Case {
    std::string modifier;  // pressed once Space repeats, let go after Space
  } cases[] = {{""}, {"Control_L"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("modifier " + c.modifier);
    start("held");
    KeyWatch watch = key_watch_start(window, "space");
    std::vector<std::string> lines;
    // Reads until the program has said `text`, now or before.
    auto through = [&](const std::string& text) {
      std::string line;
      while (std::find(lines.begin(), lines.end(), text) == lines.end()) {
        if (!read_line(child, line)) return false;
        lines.push_back(line);
      }
      return true;
    };
    xdotool({"mousemove", std::to_string(geometry.x + 300), std::to_string(geometry.y + 200)});
    xdotool({"keydown", "space"});
    ASSERT_TRUE(through("space -1"));
    EXPECT_TRUE(key_presses_wait(watch, 4)) << "the held key repeats";
    if (!c.modifier.empty()) {
      xdotool({"keydown", c.modifier});
      EXPECT_TRUE(key_presses_wait(watch, 8, c.modifier)) << "it repeats with the modifier held";
    }
    xdotool({"click", "1"});
    EXPECT_TRUE(through("buttons 0 0 0"));
    xdotool({"keyup", "space"});
    EXPECT_TRUE(through("space 0"));
    if (!c.modifier.empty()) xdotool({"keyup", c.modifier});
    key_watch_end(watch);
    xdotool({"key", "q"});
    for (const std::string& line : read_rest(child)) lines.push_back(line);
    EXPECT_EQ(wait_exit(child), 0);
    EXPECT_GE(std::count(lines.begin(), lines.end(), "hit 32"), 4);
    std::erase(lines, "hit 32");
    const std::vector<std::string> expected = {"space -1", "buttons -1 0 0", "buttons 0 0 0",
                                               "space 0", "done"};
    EXPECT_EQ(lines, expected) << "held once, throughout";
  }
}

// A key released while another program has the keyboard never reaches the window: losing
// the keyboard must let go of every held key, or it stays held until pressed again.
TEST_F(WindowPresent, LosingTheKeyboardLetsGoOfHeldKeys) {
  start("held");
  auto through = [&](const std::string& last) {
    std::string line;
    while (read_line(child, line))
      if (line == last) return true;
    return false;
  };
  xdotool({"mousemove", std::to_string(geometry.x + 300), std::to_string(geometry.y + 200)});
  xdotool({"keydown", "space"});
  ASSERT_TRUE(through("space -1"));
  focus_take();
  xdotool({"keyup", "space"});  // reaches the other window
  bool let_go = through("space 0");
  focus_return();
  EXPECT_TRUE(let_go);
  xdotool({"key", "q"});
  EXPECT_TRUE(through("done"));
  EXPECT_EQ(wait_exit(child), 0);
}

TEST_F(WindowPresent, ClosingTheWindowEndsAProgramThatNeverAsks) {
  start("editor-close");
  ASSERT_TRUE(window_close_request(window));
  EXPECT_EQ(wait_exit(child), 0);
}

TEST_F(WindowPresent, AProgramThatAsksIsToldOfTheCloseRequestAndEndsItself) {
  start("viewer-close");
  ASSERT_TRUE(window_close_request(window));
  std::string line;
  ASSERT_TRUE(read_line(child, line));
  EXPECT_EQ(line, "close requested");
  EXPECT_EQ(wait_exit(child), 0);
}

TEST_F(WindowPresent, TextScreenShowsItsPage) {
  start("text");
  EXPECT_EQ(geometry.width, 640);
  EXPECT_EQ(geometry.height, 400);
  auto lit = [&](const Shot& s) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 11 * 8; ++x)
        if (s.at(geometry.x + x, geometry.y + y) != 0) ++n;
    return n;
  };
  Shot shot = screenshot_until([&](const Shot& s) { return lit(s) > 40; });
  ASSERT_GT(shot.width, 0);
  EXPECT_GT(lit(shot), 40);  // the glyphs of "TEXT SCREEN" on the first row
  int beyond = 0;
  for (int y = 20; y < 400; y += 3)
    for (int x = 0; x < 640; x += 3)
      if (shot.at(geometry.x + x, geometry.y + y) != 0) ++beyond;
  EXPECT_EQ(beyond, 0);
}

}  // namespace
