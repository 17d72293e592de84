// Any bytes as a picture file: image_load either refuses them or gives an image of a size it
// can hold, and no decoder reads or writes out of bounds on the way.
#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::Start(argc, argv, "fuzz_image_load", 64, 64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::RunBegin();
  fuzz_support::WriteInput("fuzz.img", data, size);
  const Handle image = image_load("fuzz.img");
  if (image != -1) {
    if (image > -2 || image_width(image) < 1 || image_height(image) < 1) std::abort();
    image_free(image);
  }
  fuzz_support::RunEnd();
  return 0;
}
