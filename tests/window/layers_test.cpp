// The viewer's frame on a real display: full screen, textured 3-D triangles with depth
// and transparent texels, under the 2-D screen.
#include <gtest/gtest.h>

#include "display_support.h"

using namespace display_test;

namespace {

// Starts the window_layers program, checks that its window covers the whole 1024x768 display,
// samples colours at fixed spots, then ends it with a key.
TEST(WindowLayers, TrianglesUnderTheScreenFillTheDisplay) {
  ASSERT_FALSE(display_name().empty()) << "Xvfb did not start";
  Child child = spawn({program_path("window_layers")});
  std::string line;
  // If no line arrives, the child's stderr is shown. The first line must report readiness and the
  // screen size.
  ASSERT_TRUE(read_line(child, line)) << stderr_text(child);
  EXPECT_EQ(line, "ready 1024 768");
  unsigned long window = window_find("window_layers");
  ASSERT_NE(window, 0u);
  Geometry g = window_geometry(window);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 1024);
  EXPECT_EQ(g.height, 768);
  // Screenshots are retaken until the bar's left pixel shows 0x323200, so the spots are read from
  // a drawn frame and not from an empty window.
  Shot shot = screenshot_until([](const Shot& s) { return s.at(5, 760) == 0x323200; });
  ASSERT_GT(shot.width, 0);
  struct Spot {
    int x, y;
    uint32_t rgb;
    const char* what;
  } spots[] = {
      {225, 288, 0x0000FF, "quad, blue quadrant (top left of the texture)"},
      {260, 440, 0xFFFF00, "quad, yellow quadrant"},
      {416, 480, 0x00FF00, "quad, green quadrant"},
      {416, 288, 0xFFFFFF, "farther quad through the transparent quadrant"},
      {416, 165, 0xFFFFFF, "farther quad above the near one"},
      {160, 540, 0xFF00FF, "2-D box over the 3-D layer"},
      {666, 230, 0xFF0000, "red is nearer on the left"},
      {870, 230, 0x00FF00, "green is nearer on the right"},
      {50, 50, 0x000000, "black where nothing is drawn"},
      {900, 600, 0x000000, "the triangle with a NaN vertex is left out"},
      {5, 760, 0x323200, "bar, left"},
      {1018, 668, 0x323200, "bar, top right"},
      {512, 667, 0x000000, "above the bar"},
  };
  // Each spot is checked through near with a tolerance of 2. A miss prints its description, its
  // position and the colour seen, in hex.
  for (const Spot& s : spots)
    EXPECT_TRUE(near(shot.at(s.x, s.y), s.rgb, 2))
        << s.what << " at " << s.x << "," << s.y << ": " << std::hex << shot.at(s.x, s.y);
  // The key must be sent successfully, and the program must then exit with status 0.
  ASSERT_EQ(run_tool({"/usr/bin/xdotool", "mousemove", "512", "384", "key", "q"}), 0);
  EXPECT_EQ(wait_exit(child), 0);
  kill_child(child);
}

}  // namespace
