#include "editor/shell/toolbar_dispatch.h"

#include <algorithm>

#include "editor/model/map_document.h"
#include "editor/model/model.h"
#include "editor/shell/document_dialog.h"
#include "editor/shell/file_picker.h"
#include "editor/shell/settings_dialogs.h"
#include "editor/widgets/widgets.h"
#include "platform/platform.h"

namespace {

void OpenDocumentDialog(const char* text, float mode) {
  std::string question = text;
  DocumentDialog(question, mode);
}

void LatchDrawButton(int button) {
  for (int i : {BtnDrawFloor, BtnDrawCeiling, BtnDrawWall}) ToolButtons(i).Active = i == button;
}

void LoadMapButton() {
  const bool painted = MapIsEmpty() == 0;
  if (painted) OpenDocumentDialog("Save this MAP?", DocSaveFirst);
  LoadMap(PickFile("MAP"));
  if (painted) WaitMouseRelease();
}

// The one action of each button; false for the buttons that do not wait for the release.
bool ButtonAction(int button) {
  switch (button) {
    case 1: AddTextureFile(PickFile("JPGBMPGIFPNG")); return true;
    case 2: HeightSetupDialog(); return true;
    case 3: LoadMapButton(); return false;
    case 4: OpenDocumentDialog("Save MAP as:", DocSaveAs); return true;
    case 5: OpenDocumentDialog("", DocNewMap); return true;
    case 6: PickFile("OBJ"); return true;
    case 9: GridSetupDialog(); return true;
    case BtnDrawFloor:
    case BtnDrawCeiling:
    case BtnDrawWall: LatchDrawButton(button); return true;
    case 13: OpenDocumentDialog("Save work and exit?", DocQuit); return true;
    case 14: DeleteTexture(); return true;
    case BtnNo: DialogMode = 0; return false;
    default: return false;  // "Delete Object", "Rotate Object", "Yes" and no button
  }
}

}  // namespace

void ToolbarDispatch(float clicked) {
  if (!(clicked >= 0 && clicked <= 16)) return;
  const int button = static_cast<int>(clicked);
  if (static_cast<float>(button) != clicked) return;
  if (ButtonAction(button)) WaitMouseRelease();
}

void AddTextureFile(const std::string& file) {
  PLACE();
  NewTextureFile = file;
  const Handle image = image_load(NewTextureFile, 32);
  NewTextureHandle = static_cast<float>(image);
  // The picker loaded the picture to accept it, yet memory may have run short since: said as the
  // picker says it, naming the file.
  if (image == -1 && image_refused_for_memory()) {
    EntryOpenBegin(FileNameOfPath(file));
    error_raise(ERR_OUT_OF_MEMORY);
    error_batch_end();
  }
  if (!(NewTextureHandle < -1)) return;
  // Entry 0 is filled only while it is the list's one empty slot; any other list grows, so
  // no texture that painted cells still name is written over.
  const bool fresh = TextureList.count() == 1 && TextureList(0).Handle == 0;
  const int32_t handle = static_cast<int32_t>(NewTextureHandle);
  if (fresh)
    TextureList(0) = {handle, NewTextureFile};
  else
    AppendTexture(handle, NewTextureFile);
  const int added = TextureList.hi;
  PaletteSelected = static_cast<int16_t>(added);
  PaletteLast = static_cast<int16_t>(added);
  PaletteFirst = static_cast<int16_t>(std::max(0, added - 6));
}
