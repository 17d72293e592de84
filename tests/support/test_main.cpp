// Every test program starts the platform headless, with the exit hook throwing
// ProgramEnded so a test can see the program end instead of losing the process.
#include <gtest/gtest.h>

#include "platform/platform.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform_start(argc, argv, BACKEND_HEADLESS);
  platform_exit_throws(true);
  return RUN_ALL_TESTS();
}
