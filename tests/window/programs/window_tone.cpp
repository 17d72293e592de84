// Plays one tone: window_tone <frequency> <ticks>; prints the seconds it took.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform_start(1, argv, BACKEND_WINDOW);
  auto start = std::chrono::steady_clock::now();
  sound_tone(std::atof(argv[1]), std::atof(argv[2]));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("took %.4f\n", took);
  return 0;
}
