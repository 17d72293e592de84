// One private X display for the whole test program, started before the first test.
#include <gtest/gtest.h>

#include "display_support.h"

namespace {

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override { display_test::xvfb_start(); }
  void TearDown() override { display_test::xvfb_stop(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace
