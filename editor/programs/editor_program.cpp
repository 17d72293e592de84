// The editor program: a 1024 by 768 window over the files of its own folder.
#include "editor/shell/editor_main.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform_start(argc, argv, BACKEND_WINDOW);
  program_folder_enter(argv[0]);
  EditorMain();
}
