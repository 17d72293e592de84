// Shared set-up of the map file fuzzers: the common fuzz set-up with a 320 by 200 screen, and
// each input written as "fuzz.map" in the emptied work folder.
#pragma once

#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

namespace map_fuzz {

inline void Start(int* argc, char*** argv, const char* name) {
  fuzz_support::Start(argc, argv, name, 320, 200);
}

// Enters the work folder with a fresh run state and the input as "fuzz.map"; End leaves it.
inline void Prepare(const uint8_t* data, size_t size) {
  fuzz_support::RunBegin();
  fuzz_support::WriteInput("fuzz.map", data, size);
}

inline void End() { fuzz_support::RunEnd(); }

}  // namespace map_fuzz
