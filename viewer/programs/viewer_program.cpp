// The viewer program. Built twice, as `viewer` and `viewer-demo`, which differ only in the
// map read when the command line is empty (VIEWER_DEFAULT_MAP).
#include "platform/platform.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_WINDOW);
  program_folder_enter(argv[0]);
  DefaultMapPath = VIEWER_DEFAULT_MAP;
  ViewerMain();
}
