// "Save Map": the model written as one map file with its texture files embedded.
#include <algorithm>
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

// A texture file read once, so the size in the directory and the bytes embedded always agree.
// A texture whose file is gone (nothing stands under its name) is embedded empty; it is not
// made again. Anything else is read whole or the save stops: what stands there but cannot be
// opened (a link leading nowhere, a pipe, a folder) is reported once by the open, and a file
// that gives fewer bytes than it holds (cut meanwhile) is reported here. False then.
bool TextureFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (path.empty() || folder_entries_named(path).empty()) return true;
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

// The temporary file the map is written into, made new beside its final name under the first
// of its numbered names that no entry uses in any letter case: whatever stands there already
// (the user's file, a link, a pipe) is never opened. False once a failure has been reported.
bool BeginPartFile(MapWriter& writer, const std::string& path,
                   const std::vector<MapTextureData>& textures, int32_t cell_count, int w,
                   int h) {
  for (float number = 0;; number += 1) {
    if (MapFileWriteBegin(writer, NumberedFileName(path + ".part", number), textures, cell_count,
                          w, h, false))
      return true;
    if (!writer.InUse) return false;
  }
}

}  // namespace

bool SaveMap(std::string& name) {
  PLACE();
  const std::string path = dir_current() + "\\MAP\\" + name;
  name = path;
  if (TextureListIsEmpty() != 0) return false;
  const int w = array_ubound(WallGrid, 1), h = array_ubound(WallGrid, 2);
  const int32_t cell_count = PaintedCells(w, h);

  std::vector<MapTextureData> textures;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) {
    const TextureEntry& e = TextureList(i);
    textures.push_back({FileNameOfPath(e.FilePath), {}});
    if (!TextureFileBytes(e.FilePath, textures.back().Bytes)) return false;
  }
  const TextureNumbers numbers = MakeTextureNumbers();

  // Every step stops the save at the first failure, which its own box has reported: a file
  // that cannot be written must not raise a box for each of its rows.
  if (!dir_exists("MAP")) {
    const size_t errors = error_log().size();
    dir_make("MAP");
    if (error_log().size() != errors) return false;
  }
  // Written beside its final name and renamed into place: a failed save leaves any old map
  // of that name as it was.
  MapWriter writer;
  if (!BeginPartFile(writer, path, textures, cell_count, w, h)) return false;
  if (!WriteLayer(writer, WallGrid, numbers, w, h) || !WriteLayer(writer, FloorGrid, numbers, w, h) ||
      !WriteLayer(writer, CeilingGrid, numbers, w, h) || !MapFileWriteEnd(writer))
    return false;
  if (file_rename(writer.Path, path)) return true;
  file_delete(writer.Path);
  // Something in the way of the map file's own name that is not an older map: a folder, or
  // a link that another program may follow, is left as it stands.
  error_raise(ERR_PATH_ACCESS);
  return false;
}
