// "Save Map" as the user meets it: the model's writer, and the notice when it had nothing to
// write. The writer is the model's; the notice draws the map screen, so it is opened here.
#include <string>

#include "editor/model/map_document.h"
#include "editor/shell/dialog_box.h"
#include "editor/shell/document_dialog.h"

bool SaveMapOrNotice(std::string& name) {
  if (SaveMap(name)) return true;
  if (TextureListIsEmpty() != 0) {
    std::string notice = "MAP IS EMPTY!";
    DocumentDialog(notice, DocMapEmpty);
  }
  return false;
}
