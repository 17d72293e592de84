// The picker's preview: the highlighted texture itself, or the picture of the highlighted
// map. Decoding a picture costs far more than a frame may, so it is made when the highlight
// comes to an entry and kept until the highlight leaves it or its file changes.
#include "editor/model/model.h"
#include "editor/shell/file_picker.h"
#include "editor/widgets/editor_images.h"
#include "mapfile/mapfile.h"

namespace {

// Where the preview is shown, both corners included.
constexpr int kShownX1 = 551, kShownY1 = 211, kShownX2 = 795, kShownY2 = 529;

bool IsTextureKind(const PickerState& s) { return s.Folder == "TEXTURES"; }

// The map picture is 0 both for a missing file and for a refused one; only the refused one
// had its line printed, as it will be in every frame it stays highlighted. One that could not
// be opened at all has had its box, once for the entry and cause.
bool MapRefused(const std::string& path) {
  if (!file_exists(path)) return false;
  MapLayout layout;
  return MapFileInspect(path, layout) != MAP_OK;
}

void PreviewMake(PickerState& s, int index, const std::string& path) {
  PreviewFree(s);
  s.PreviewIndex = index;
  s.PreviewPath = path;
  s.PreviewHostPath = path_resolve(path);
  s.PreviewStamp = file_stamp(s.PreviewHostPath);
  s.PreviewFresh = true;
  if (IsTextureKind(s)) {
    // Made at the size it is shown: a large picture is not held whole for a preview.
    s.PreviewImage =
        image_load_scaled(path, kShownX2 - kShownX1 + 1, kShownY2 - kShownY1 + 1);
  } else {
    const std::string& entry = s.PickList(index);
    const size_t errors = EntryOpenBegin(entry);
    s.PreviewImage = MapPreview(path);
    s.PreviewRefused = s.PreviewImage == 0 && error_log().size() == errors && MapRefused(path);
    EntryOpenEnd(s, entry, errors);
  }
}

bool PreviewCurrent(const PickerState& s, int index, const std::string& path) {
  return index == s.PreviewIndex && path == s.PreviewPath &&
         file_stamp(s.PreviewHostPath) == s.PreviewStamp;
}

}  // namespace

void PreviewDraw(PickerState& s, int index) {
  if (s.PreviewPrefix.empty()) return;
  const std::string path = s.PreviewPrefix + s.PickList(index);
  s.PreviewFresh = false;
  if (!PreviewCurrent(s, index, path)) PreviewMake(s, index, path);
  if (s.PreviewImage < -1) {
    image_put_scaled(s.PreviewImage, kShownX1, kShownY1, kShownX2, kShownY2);
  } else if (IsTextureKind(s)) {
    if (Icons(7) < -1) image_put_scaled(Icons(7), kShownX1, kShownY1, kShownX2, kShownY2);
  } else if (s.PreviewRefused && !s.PreviewFresh) {
    text_print("Unsupported MAP format.");
  }
}

void PreviewFree(PickerState& s) {
  ReleaseImage(s.PreviewImage);
  s.PreviewIndex = -1;
  s.PreviewPath.clear();
  s.PreviewHostPath.clear();
  s.PreviewStamp = FileStamp{};
  s.PreviewRefused = false;
}
