// "Save Map": the model written as one map file with its texture files embedded.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor/model/file_open_checked.h"
#include "editor/model/grid_rows.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"

namespace {

int32_t PaintedCells(int w, int h) {
  int32_t count = 0;
  for (int y = 0; y <= h; ++y) {
    const int32_t* wall = GridRow(WallGrid, w, h, 0, y);
    const int32_t* floor = GridRow(FloorGrid, w, h, 0, y);
    const int32_t* ceiling = GridRow(CeilingGrid, w, h, 0, y);
    if (wall && floor && ceiling) {
      for (int x = 0; x <= w; ++x)
        count += (wall[x] != 0) + (floor[x] != 0) + (ceiling[x] != 0);
      continue;
    }
    for (int x = 0; x <= w; ++x)
      count += (WallGrid(x, y) != 0) + (FloorGrid(x, y) != 0) + (CeilingGrid(x, y) != 0);
  }
  return count;
}

// The folders the textures stand in, each held and listed once for the save.
using TextureFolders = std::map<std::string, HeldFolder>;

void ReleaseTextureFolders(TextureFolders& folders) {
  for (auto& [name, folder] : folders) folder_release(folder);
}

// Whether an entry stands under a texture's path in any letter case: asked of its folder's
// listing, or of the name itself where the folder cannot be listed (a folder the user may write
// and pass through but not read), never taken as "gone" for want of a listing. A folder that is
// not there holds nothing. False when the look cannot tell.
bool TextureFileStands(TextureFolders& folders, const std::string& path, bool& stands) {
  const size_t last = path.find_last_of("\\/");
  const std::string folder_name = last == std::string::npos ? "." : path.substr(0, last + 1);
  const std::string entry = last == std::string::npos ? path : path.substr(last + 1);
  auto it = folders.find(folder_name);
  if (it == folders.end()) {
    it = folders.emplace(folder_name, HeldFolder{}).first;
    if (folder_hold(folder_name, it->second, HOLD_EXISTING)) {
      held_list(it->second);
    } else if (dir_exists(folder_name)) {  // there, but not to be opened
      folders.erase(it);
      return false;
    }
  }
  stands = false;
  if (it->second.Descriptor < 0 || entry.empty()) return true;
  std::vector<std::string> named;
  if (!held_entries_named(it->second, entry, named)) return false;
  stands = !named.empty();
  return true;
}

// A texture file read once, so the size in the directory and the bytes embedded always agree.
// A texture whose file is gone (nothing stands under its name) is embedded empty; it is not
// made again. Anything else is read whole or the save stops: what stands there but cannot be
// opened (a link leading nowhere, a pipe, a folder) is reported once by the open, a name that
// cannot be looked at once here, and a file that gives fewer bytes than it holds (cut
// meanwhile) is reported here. False then.
bool TextureFileBytes(TextureFolders& folders, const std::string& path,
                      std::vector<uint8_t>& bytes) {
  bytes.clear();
  bool stands = false;
  if (!path.empty() && !TextureFileStands(folders, path, stands)) {
    error_raise(ERR_PERMISSION);
    return false;
  }
  if (!stands) return true;
  int file = file_number_next();
  if (!FileOpenChecked(path, FILE_INPUT, file)) return false;
  const int64_t length = file_length(file);
  if (length > 0) {
    bytes.resize(static_cast<size_t>(length));
    file_get(file, 1, bytes.data(), bytes.size());
  }
  const bool whole = file_position(file) == length + 1;
  file_close(file);
  if (!whole) error_raise(ERR_PATH_ACCESS);
  return whole;
}

// The texture number of a grid value, as FindTextureIndex + 1 answers it, from a table over
// the handles of the list: image handles are small negative numbers, and a texture that did
// not load holds a small positive one. A list whose handles lie too far apart for a table
// falls back to the search.
struct TextureNumbers {
  int32_t lowest = 0, highest = 0;
  std::vector<int32_t> by_handle;  // index: handle - lowest
  bool table = false;
};

TextureNumbers MakeTextureNumbers() {
  TextureNumbers t;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) {
    t.lowest = std::min(t.lowest, TextureList(i).Handle);
    t.highest = std::max(t.highest, TextureList(i).Handle);
  }
  const int64_t span = int64_t(t.highest) - t.lowest;
  t.table = span < (int64_t(1) << 22);
  if (!t.table) return t;
  t.by_handle.assign(static_cast<size_t>(span) + 1, 1);
  for (int i = TextureList.hi; i >= TextureList.lo; --i)
    t.by_handle[static_cast<size_t>(int64_t(TextureList(i).Handle) - t.lowest)] = i + 1;
  return t;
}

int32_t TextureNumber(const TextureNumbers& t, int32_t g) {
  if (!t.table) return FindTextureIndex(g) + 1;
  if (g > t.highest || g < t.lowest) return 1;
  return t.by_handle[static_cast<size_t>(int64_t(g) - t.lowest)];
}

// Grid cells as file values, a row at a time: -1 for an empty cell, else the texture's
// number from 1. false as soon as the file has failed.
bool WriteLayer(MapWriter& writer, Grid2<int32_t>& grid, const TextureNumbers& numbers, int w,
                int h) {
  std::vector<int32_t> values(static_cast<size_t>(w));
  for (int y = 1; y <= h; ++y) {
    const int32_t* row = GridRow(grid, w, h, 1, y);
    for (int x = 1; x <= w; ++x) {
      int32_t g = row ? row[x - 1] : grid(x, y);
      values[static_cast<size_t>(x - 1)] = g == 0 ? MAP_EMPTY_CELL : TextureNumber(numbers, g);
    }
    if (!MapFileWriteCells(writer, values.data(), values.size())) return false;
  }
  return true;
}

}  // namespace

int FindTextureIndex(int32_t handle) {
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    if (TextureList(i).Handle == handle) return i;
  return 0;
}

std::string FileNameOfPath(const std::string& path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? path : path.substr(last + 1);
}

namespace {

// The temporary file the map is written into, made new in the map folder beside its final
// name under the first of its numbered names that no entry uses in any letter case: whatever
// stands there already (the user's file, a link, a pipe) is never opened. False once a failure
// has been reported.
bool BeginPartFile(MapWriter& writer, HeldFolder& folder, const std::string& name,
                   const std::vector<MapTextureData>& textures, int32_t cell_count, int w,
                   int h) {
  for (float number = 0;; number += 1) {
    if (MapFileWriteBegin(writer, NumberedFileName(name + ".part", number), textures, cell_count,
                          w, h, false, &folder))
      return true;
    if (!writer.InUse) return false;
  }
}

// The texture held for an entry with no file, if any. The load holds them in the order of
// their handles: a map of thousands of such textures is not searched through for each of them.
HeldTexture* HeldTextureOf(const TextureEntry& e) {
  if (!e.FilePath.empty() || e.Handle == 0) return nullptr;
  const auto at = std::lower_bound(
      HeldTextures.begin(), HeldTextures.end(), e.Handle,
      [](const HeldTexture& held, int32_t handle) { return held.Handle < handle; });
  return at != HeldTextures.end() && at->Handle == e.Handle ? &*at : nullptr;
}

// Every texture's name and bytes in list order: a texture file read, or, for an entry that the
// load could not write, the name and bytes held since, lent to the save rather than copied.
bool ReadTextures(std::vector<MapTextureData>& textures) {
  TextureFolders folders;
  bool read = true;
  for (int i = TextureList.lo; i <= TextureList.hi && read; ++i) {
    const TextureEntry& e = TextureList(i);
    if (HeldTexture* held = HeldTextureOf(e)) {
      textures.push_back({held->Name, std::move(held->Bytes)});
      held->Bytes = {};
      continue;
    }
    textures.push_back({FileNameOfPath(e.FilePath), {}});
    read = TextureFileBytes(folders, e.FilePath, textures.back().Bytes);
  }
  ReleaseTextureFolders(folders);
  return read;
}

// The held bytes lent to a save go back, for every save after it.
void ReturnHeldBytes(std::vector<MapTextureData>& textures) {
  for (size_t k = 0; k < textures.size(); ++k)
    if (HeldTexture* held = HeldTextureOf(TextureList(TextureList.lo + static_cast<int>(k))))
      held->Bytes = std::move(textures[k].Bytes);
}

// Every step stops the save at the first failure, which its own box has reported: a file
// that cannot be written must not raise a box for each of its rows. Written beside its final
// name and moved into place only where no entry stands under it, whatever any look said
// before: a failed save, or a name found taken by then, leaves an old map as it was.
bool SaveInto(HeldFolder& folder, const std::string& name,
              const std::vector<MapTextureData>& textures) {
  const int w = array_ubound(WallGrid, 1), h = array_ubound(WallGrid, 2);
  const int32_t cell_count = PaintedCells(w, h);
  const TextureNumbers numbers = MakeTextureNumbers();
  held_list(folder);  // where it cannot be listed, each name is asked for by itself
  MapWriter writer;
  if (!BeginPartFile(writer, folder, name, textures, cell_count, w, h)) return false;
  if (!WriteLayer(writer, WallGrid, numbers, w, h) || !WriteLayer(writer, FloorGrid, numbers, w, h) ||
      !WriteLayer(writer, CeilingGrid, numbers, w, h) || !MapFileWriteEnd(writer))
    return false;
  if (held_rename_new(folder, writer.Path, name)) return true;
  held_remove(folder, writer.Path);
  // Something under the map file's own name: an older map, a folder, or a link that another
  // program may follow, is left as it stands.
  error_raise(ERR_PATH_ACCESS);
  return false;
}

}  // namespace

bool SaveMap(std::string& name) {
  PLACE();
  const std::string folder_name = dir_current() + "\\MAP";
  const std::string entry = name;
  name = folder_name + "\\" + entry;
  if (TextureListIsEmpty() != 0) return false;
  std::vector<MapTextureData> textures;
  bool saved = false;
  // The map folder is held from once the textures are read to the move into place: the folder
  // swapped for a link meanwhile is not written into.
  HeldFolder folder;
  if (ReadTextures(textures) && folder_hold(folder_name, folder, HOLD_MADE))
    saved = SaveInto(folder, entry, textures);
  folder_release(folder);
  ReturnHeldBytes(textures);
  return saved;
}
