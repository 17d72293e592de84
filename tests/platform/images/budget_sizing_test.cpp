// The image budget follows the machine: a quarter of its memory, never below 1 GiB, and within
// an address-space limit once what the process maps and the room it needs beside its images are
// taken off it.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend.h"

namespace {

constexpr int64_t MiB = int64_t(1) << 20, GiB = int64_t(1) << 30;
constexpr int64_t NoLimit = -1;
constexpr int64_t Beside = GiB;  // what the process maps beside its images once it runs

TEST(BudgetSizing, AQuarterOfTheMachineWithinAnyAddressSpaceLimit) {
  const struct {
    const char* what;
    int64_t physical, as_limit, mapped, budget;
  } cases[] = {
      {"a quarter of the machine", 23 * GiB, NoLimit, 300 * MiB, 23 * GiB / 4},
      {"never below 1 GiB", 2 * GiB, NoLimit, 0, GiB},
      {"memory that cannot be told", 0, NoLimit, 0, GiB},
      {"a limit takes off what is mapped", 16 * GiB, 1700000 * 1024LL, 100 * MiB,
       1700000 * 1024LL - 100 * MiB - Beside},
      {"a limit below the floor wins", 16 * GiB, GiB + GiB / 2, 0, GiB / 2},
      {"a limit far above the share", 8 * GiB, 64 * GiB, GiB, 2 * GiB},
      {"a limit the process fills already", 8 * GiB, 2 * GiB, GiB + MiB, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(budget_for(c.physical, c.as_limit, c.mapped), c.budget) << c.what;
}

}  // namespace
