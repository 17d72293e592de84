// Any bytes as a picture file: image_load either refuses them or gives an image of a size it
// can hold, and no decoder reads or writes out of bounds on the way.
//
// The image budget is small here: a picture of more pixels is refused from its header, before
// anything is decoded, and that check is what the target exercises for such pictures. Decoding
// a huge one whole takes seconds in this build, and its mutants would take most of the fuzzer's
// time from the small pictures that reach every path of the readers; the readers' own tests
// decode the huge pictures.
#include <cstdint>
#include <cstdlib>

#include "platform/backend.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr int64_t PICTURE_BYTES = 256 * 256 * 4;  // what a loaded picture may take beside the screen
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::Start(argc, argv, "fuzz_image_load", 64, 64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::RunBegin();
  image_budget_set(image_bytes_held() + PICTURE_BYTES);
  fuzz_support::WriteInput("fuzz.img", data, size);
  const Handle image = image_load("fuzz.img");
  if (image != -1) {
    if (image > -2 || image_width(image) < 1 || image_height(image) < 1) std::abort();
    if (int64_t(image_width(image)) * image_height(image) * 4 > PICTURE_BYTES) std::abort();
    image_free(image);
  }
  fuzz_support::RunEnd();
  return 0;
}
