// What the texture budget tests share: their textures are BudgetSide pixels square, and the
// budget they set leaves room for two and a half of them beside what is held already, so that
// two such textures load and a third does not.
#pragma once

#include <cstdint>

#include "platform/backend.h"

constexpr int BudgetSide = 512;

inline void LeaveRoomForTwoAndAHalfTextures() {
  const int64_t texture_bytes = int64_t(BudgetSide) * BudgetSide * 4;
  image_budget_set(image_bytes_held() + texture_bytes * 5 / 2);
}
