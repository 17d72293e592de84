#include "editor/shell/editor_main.h"

#include "editor/canvas/map_screen.h"
#include "editor/canvas/screen_picture.h"
#include "editor/canvas/texture_tools.h"
#include "editor/model/icon_loader.h"
#include "editor/model/model.h"
#include "editor/model/settings.h"
#include "editor/shell/document_dialog.h"
#include "editor/shell/toolbar.h"
#include "editor/shell/toolbar_dispatch.h"
#include "editor/widgets/widgets.h"
#include "platform/platform.h"

namespace {

constexpr const char* CompressionFunctionNames[9] = {
    "zlibVersion", "zlibCompileFlags", "compressBound", "compress", "compress2",
    "uncompress",  "crc32",            "adler32",       "zError"};
// Kept for the whole run; the image writer binds the two it calls by itself.
void* CompressionFunctions[9] = {};

struct IconFile {
  const char* file;
  int16_t frame;
};
constexpr IconFile StartUpIcons[12] = {
    {"", 0},
    {"ico\\left.ico", 3},  {"ico\\right.ico", 3},   {"ico\\up.ico", 3},
    {"ico\\dn.ico", 3},    {"ico\\ot.ico", 4},      {"ico\\film.ico", 2},
    {"ico\\invalid.ico", 7}, {"ico\\ko.ico", 1},   {"ico\\oke.ico", 1},
    {"ico\\sup.ico", 7},   {"ico\\sdn.ico", 7}};

void LoadStartUpIcons() {
  for (int i = 1; i <= 11; ++i) Icons(i) = LOADICO(StartUpIcons[i].file, StartUpIcons[i].frame);
}

void MakeFilmStripIcon() {
  CurrentTexture = static_cast<float>(Icons(6));
  Icons(12) = RotateCurrentTexture(90);
  CurrentTexture = 0;
}

// The map screen as a picture, its input left queued: what the quit question opens over.
void DrawMapScreenPicture() {
  ++ModalLoopsOpen;
  MapScreen();
  DrawFilmStrip();
  --ModalLoopsOpen;
  ToolbarHitTest();
}

// The window's close box: the same question as "Quit", so closing never drops unsaved work.
// A request made while a dialog or the picker ran is asked once it has ended, over the map
// screen drawn anew rather than over that dialog's last picture.
void CloseRequestStep() {
  if (!close_requested()) return;
  DrawMapScreenPicture();
  std::string question = "Save work and exit?";
  DocumentDialog(question, DocQuit);
  WaitMouseRelease();
}

}  // namespace

void BindCompressionLibrary(const std::string& name) {
  const int library = library_load(name);
  for (int i = 0; i < 9; ++i)
    CompressionFunctions[i] = library_symbol(library, CompressionFunctionNames[i]);
}

void EditorStartUp() {
  BindCompressionLibrary("zlib.dll");
  ModelClear();
  screen_set(image_new(1024, 768, 32));
  LoadSettings();
  ModelInit();
  LoadStartUpIcons();
  MakeFilmStripIcon();
  BuildButtonImages();
  PaletteFirst = 0;
  PaletteLast = 6;
}

// The pass's picture is drawn once all of it is known, and only when it changed: at rest a
// pass takes its input and draws nothing.
void MainLoopPass() {
  ScreenPassBegin();
  float hit = 0;
  try {
    MapScreen();
    DrawFilmStrip();
    SpaceKey = key_down(32);
    SpaceHeld = SpaceKey == 0 ? 0 : 1;
    hit = ToolbarHitTest();
  } catch (...) {
    // The program ends inside the pass (an error box's No): the page as drawn so far, and
    // nothing kept for whatever draws next.
    ScreenPassFlush();
    throw;
  }
  ScreenPassShow();
  const uint64_t shown = image_version(display_get());
  ToolbarDispatch(hit);
  CloseRequestStep();
  // A dialog or list that ran in this pass left its own last picture on the page: the next
  // pass, which shows the map screen again, comes at once rather than after a rest.
  if (ScreenPassFlushed() || image_version(display_get()) != shown)
    frame_wake_after(timer_seconds() - 1);  // a deadline gone by
  frame_display();
  page_copy(display_get(), FramePage);
  frame_rest(20);
}

void EditorMain() {
  EditorStartUp();
  for (;;) MainLoopPass();
}
