// Icon files from anywhere: the loader must refuse what it cannot read and never read or
// write outside what it was given. It ends the program for foreign files, which the exit
// hook turns into ProgramEnded here. Each input is tried in a folder of its own, because PNG
// frames go through a temporary file in the current folder; the fuzzer's own folder is
// current again afterwards, since it keeps its corpus there by relative names.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/model/icon_loader.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

std::string work_folder;

void remove_work_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(work_folder, ignored);
}

void load(const char* name, int16_t frame) {
  try {
    Handle image = LOADICO(name, frame);
    if (frame > 0 && image < -1) image_free(image);
  } catch (const ProgramEnded&) {
  }
}

void try_input(const uint8_t* data, size_t size) {
  headless::reset();
  screen_set(image_new(64, 48, IMAGE_32));
  {
    std::ofstream out("fuzz.ico", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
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
  platform_start(*argc, *argv, BACKEND_HEADLESS);
  platform_exit_throws(true);
  char pattern[] = "/tmp/fuzz_loadico_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  work_folder = pattern;
  std::atexit(remove_work_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(work_folder);
  try_input(data, size);
  std::filesystem::current_path(home);
  return 0;
}
