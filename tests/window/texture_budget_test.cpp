// Hardware images in a real window count OpenGL's textures against the image budget: each
// image's pixels, and its texture with every mipmap level from when it is made (as the image is
// first drawn) until the image is freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_support.h"

using namespace display_test;

namespace {

// 32-bit texels of a texture and all its mipmap levels down to 1 by 1.
constexpr long Square = (64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1) * 4;
constexpr long Odd = (100 * 30 + 50 * 15 + 25 * 7 + 12 * 3 + 6 * 1 + 3 * 1 + 1) * 4;

TEST(WindowTextureBudget, HardwareImagesCountTheirTexturesUntilFreed) {
  ASSERT_FALSE(display_name().empty()) << "Xvfb did not start";
  Child child = spawn({program_path("window_texture_budget")});
  const std::vector<std::string> lines = read_rest(child);
  const std::vector<std::string> expected{
      "held " + std::to_string(64 * 64 * 4 + 100 * 30 * 4),
      "held " + std::to_string(64 * 64 * 4 + Square + 100 * 30 * 4 + Odd),
      "held " + std::to_string(100 * 30 * 4 + Odd), "held 0"};
  EXPECT_EQ(lines, expected) << stderr_text(child);
  EXPECT_EQ(wait_exit(child), 0);
  kill_child(child);
}

// Textures far larger than the screen, loaded by the viewer for real: each is kept at the
// smallest power of two that covers the screen (1024 on the display's 1024 by 768), none is left
// blank, no error is raised, and drawn once, each has its texture made and counted.
TEST(WindowTextureBudget, TheViewerKeepsLargeTexturesAtTheScreensSizeAndDrawsThemAll) {
  ASSERT_FALSE(display_name().empty()) << "Xvfb did not start";
  Child child = spawn({program_path("window_viewer_textures")});
  const std::vector<std::string> lines = read_rest(child);
  constexpr long Kept = 1024L * 1024 * 4;
  long texture = 0;
  for (long side = 1024; side >= 1; side /= 2) texture += side * side * 4;
  std::vector<std::string> expected(4, "kept 1024 1024");
  expected.push_back("held " + std::to_string(4 * Kept));
  expected.push_back("drawn " + std::to_string(4 * (Kept + texture)));
  expected.push_back("errors 0");
  EXPECT_EQ(lines, expected) << stderr_text(child);
  EXPECT_EQ(wait_exit(child), 0);
  kill_child(child);
}

}  // namespace
