// What every fuzz target shares: the headless platform and its screen made once, a private work
// folder made current for each input (the loaders write their files into the current folder)
// with the fuzzer's own folder current again afterwards, since it keeps its corpus there by
// relative names, and a run state reset to what it was at the start.
//
// A finding ends the fuzzer at once, without running exit handlers; a small watcher process
// removes the work folder then, and findings are written to the fuzzer's own folder rather
// than to the work folder that was current at the time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/control.h"
#include "platform/platform.h"

namespace fuzz_support {

inline std::string work_folder;
inline std::filesystem::path home;

inline void RemoveWorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(work_folder, ignored);
}

// A child that waits for this process to end, however it ends (the write end of the pipe
// closes with it), and then removes the work folder.
inline void WatchWorkFolder() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    signal(SIGINT, SIG_IGN);  // an interrupted fuzzer still has its folder removed
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
    }
    RemoveWorkFolder();
    _exit(0);
  }
  close(fds[0]);  // the write end stays open for this process's whole life
}

// Findings go to the folder the fuzzer was started in, unless the command line says where.
inline void ArtifactsHome(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 ||
        std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0)
      return;
  static std::string flag = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

inline void Start(int* argc, char*** argv, const char* name, int screen_width, int screen_height) {
  ArtifactsHome(argc, argv);
  platform_start(*argc, *argv, BACKEND_HEADLESS);
  platform_exit_throws(true);
  screen_set(image_new(screen_width, screen_height, IMAGE_32));
  std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  work_folder = pattern;
  std::atexit(RemoveWorkFolder);
  WatchWorkFolder();
}

// The work folder, emptied, made current, and the platform as fresh as at the start with the
// same screen.
inline void RunBegin() {
  home = std::filesystem::current_path();
  std::filesystem::current_path(work_folder);
  headless::reset_keeping_screen();
  headless::frames_kept(0);  // nothing looks at the presented frames
  std::error_code ignored;
  for (auto& e : std::filesystem::directory_iterator(work_folder, ignored))
    std::filesystem::remove_all(e.path(), ignored);
}

inline void RunEnd() { std::filesystem::current_path(home); }

// The input as a file of the work folder, which the loaders read by name.
inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz_support
