// The chosen backend and the program's start.
#include "platform/backend.h"

#include <signal.h>

#include <string>

namespace {
Backend current{};
std::string arguments;
}  // namespace

Backend& backend() { return current; }
void backend_install(const Backend& b) { current = b; }

void platform_start(int argc, char** argv, BackendKind kind) {
  // Past a file size limit the host would end the program part way through a write, leaving
  // a cut file. Ignored, the write fails instead, as on a full disk, and every writer then
  // reports it and removes what it made.
  signal(SIGXFSZ, SIG_IGN);
  arguments.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += argv[i];
  }
  if (kind == BACKEND_WINDOW)
    backend_window_install();
  else
    backend_headless_install();
}

std::string command_line() { return arguments; }
