// The headless backend's queues, clock and frame log emptied around every test, and the
// mouse buttons by their bits in mouse_button's answer.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/control.h"

constexpr int LEFT = 1, RIGHT = 2, MIDDLE = 4;

class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }
};
