// Icon files from anywhere: the loader must refuse what it cannot read and never read or
// write outside what it was given. It ends the program for foreign files, which the exit
// hook turns into ProgramEnded here. Each input is tried in the work folder, because PNG
// frames go through a temporary file in the current folder.
#include <cstdint>

#include "editor/model/icon_loader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void load(const char* name, int16_t frame) {
  try {
    Handle image = LOADICO(name, frame);
    if (frame > 0 && image < -1) image_free(image);
  } catch (const ProgramEnded&) {
  }
}

void try_input(const uint8_t* data, size_t size) {
  fuzz_support::WriteInput("fuzz.ico", data, size);
  int count = 0;
  try {
    count = LOADICO("fuzz.ico", -1);
  } catch (const ProgramEnded&) {
    return;
  }
  // Every frame of small files; the first few of files that claim many.
  int last = count < 4 ? count : 4;
  for (int frame = 1; frame <= last; ++frame) load("fuzz.ico", int16_t(frame));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::Start(argc, argv, "fuzz_loadico", 64, 48);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::RunBegin();
  try_input(data, size);
  fuzz_support::RunEnd();
  return 0;
}
