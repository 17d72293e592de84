#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(Errors, NumberedErrorIsLoggedWithTextAndPlace) {
  error_log_clear();
  {
    PlaceScope scope("LoadMap");
    error_raise(53);
  }
  ASSERT_EQ(error_log().size(), 1u);
  EXPECT_EQ(error_log()[0].number, 53);
  EXPECT_EQ(error_log()[0].text, "File not found");
  EXPECT_EQ(error_log()[0].place, "LoadMap");
}

TEST(Errors, CriticalErrorEndsWithCodeZero) {
  try {
    error_critical("Out of memory");
    FAIL() << "did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST(CheckedArrays, OutsideIndexRaisesNineAndTouchesNothing) {
  error_log_clear();
  Grid2<int> g;
  grid_redim(g, 0, 3, 0, 2);
  g(3, 2) = 7;
  g(4, 0) = 99;  // outside: goes to the scratch element
  EXPECT_EQ(error_last(), 9);
  EXPECT_EQ(g(3, 2), 7);
  int sum = 0;
  for (int v : g.data) sum += v;
  EXPECT_EQ(sum, 7);
  Grid2<int> h = g;
  grid_redim_preserve(h, 0, 5, 0, 1);
  EXPECT_EQ(h(3, 1), 0);
  EXPECT_EQ(array_ubound(h, 1), 5);
}
