// Shared set-up of the map file fuzzers: a headless platform, a private work folder made
// current for each input (the loader extracts textures there) and the fuzzer's own folder
// current again afterwards, since it keeps its corpus there by relative names.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"

namespace map_fuzz {

inline std::string work_folder;

inline void RemoveWorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(work_folder, ignored);
}

inline void Start(int* argc, char*** argv, const char* name) {
  platform_start(*argc, *argv, BACKEND_HEADLESS);
  platform_exit_throws(true);
  std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  work_folder = pattern;
  std::atexit(RemoveWorkFolder);
}

// A fresh platform state, a screen, and the input written as "fuzz.map" in the emptied
// work folder.
inline void Prepare(const uint8_t* data, size_t size) {
  headless::reset();
  error_log_clear();
  screen_set(image_new(320, 200, IMAGE_32));
  std::error_code ignored;
  for (auto& e : std::filesystem::directory_iterator(work_folder, ignored))
    std::filesystem::remove_all(e.path(), ignored);
  std::ofstream out("fuzz.map", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace map_fuzz
