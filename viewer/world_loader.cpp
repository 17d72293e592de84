// Reading one map file into the viewer's world: its textures are written into "SWAPP" and
// loaded as hardware images, its three layers become wall, floor and ceiling cells.
//
// The file is checked whole by the map file reader before anything is made from it, so no
// table, texture file or grid is ever sized from a number the file cannot back up.
#include <vector>

#include "mapfile/mapfile.h"
#include "viewer/viewer.h"

const char* const ViewerTextureFolder = "SWAPP";
float MapColumns = 0, MapRows = 0;

namespace {

std::string TexturePath(const std::string& name) {
  return std::string(ViewerTextureFolder) + "\\" + name;
}

// Writes the embedded bytes as the texture's file, replacing any file of that name whole.
void WriteTextureFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const size_t errors_before = error_log().size();
  const int file = file_number_next();
  file_open(path, FILE_OUTPUT, file);
  if (error_log().size() != errors_before) return;  // already reported; nothing to write to
  if (!bytes.empty()) file_put(file, bytes.data(), bytes.size());
  file_close(file);
}

// Each texture is written and loaded before the next is written, so two entries of the same
// name each show their own bytes.
void LoadTextures(int file, const MapLayout& layout, Array1<int32_t>& table) {
  const int n = static_cast<int>(layout.Entries.size());
  array_redim(table, 0, n);
  if (!dir_exists(ViewerTextureFolder)) dir_make(ViewerTextureFolder);
  for (int k = 1; k <= n; ++k) {
    const std::string& name = layout.Entries[static_cast<size_t>(k - 1)].Name;
    if (!MapNameIsPlain(name)) continue;
    WriteTextureFile(TexturePath(name), MapFileReadTexture(file, layout, k - 1));
    table(k) = LoadTexture(TexturePath(name));
  }
}

// A layer value names a texture only from 1 to N; 0 and values above N build nothing.
// Negative values are empty cells.
struct LayerValue {
  bool used;     // a texture number
  bool invalid;  // 0 or above N
};

LayerValue Classify(int32_t v, int n) {
  return {v >= 1 && v <= n, v == 0 || v > n};
}

void ReadWalls(int file, const MapLayout& layout, const Array1<int32_t>& table, bool& invalid) {
  const int w = layout.GridWidth, h = layout.GridHeight;
  const int n = static_cast<int>(layout.Entries.size());
  std::vector<int32_t> values;
  MapFileReadLayer(file, layout, LAYER_WALL, values);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const LayerValue v = Classify(values[static_cast<size_t>(y) * w + x], n);
      invalid = invalid || v.invalid;
      if (v.used) WallFlagGrid(x, y) = 1;
    }
  // Neighbour codes need the whole wall layer, so the walls are built in a second sweep.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (WallFlagGrid(x, y) == 0) continue;
      const int32_t texture = table(values[static_cast<size_t>(y) * w + x]);
      BuildWallCell(float(x), float(y), texture, WallNeighbourCode(WallFlagGrid, x, y));
    }
}

void ReadSquares(int file, const MapLayout& layout, MapLayer layer, const Array1<int32_t>& table,
                 bool& invalid) {
  const int w = layout.GridWidth, h = layout.GridHeight;
  const int n = static_cast<int>(layout.Entries.size());
  std::vector<int32_t> values;
  MapFileReadLayer(file, layout, layer, values);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int32_t raw = values[static_cast<size_t>(y) * w + x];
      const LayerValue v = Classify(raw, n);
      invalid = invalid || v.invalid;
      if (!v.used) continue;
      if (layer == LAYER_CEILING)
        BuildCeilingCell(float(x), float(y), table(raw));
      else if (WallFlagGrid(x, y) == 0)
        BuildFloorCell(float(x), float(y), table(raw));
    }
}

void BuildWorld(int file, const MapLayout& layout) {
  Array1<int32_t> table;
  LoadTextures(file, layout, table);
  MapColumns = static_cast<float>(layout.GridWidth);
  MapRows = static_cast<float>(layout.GridHeight);
  grid_redim(WallFlagGrid, 0, layout.GridWidth, 0, layout.GridHeight);
  bool invalid = false;
  ReadWalls(file, layout, table, invalid);
  ReadSquares(file, layout, LAYER_FLOOR, table, invalid);
  ReadSquares(file, layout, LAYER_CEILING, table, invalid);
  // One report for the whole file, not one per cell.
  if (invalid) error_raise(ERR_SUBSCRIPT);
}

}  // namespace

void LoadWorld(const std::string& Path) {
  PLACE();
  // Only an existing file is opened: a wrong name must not leave an empty file behind.
  if (!file_exists(Path)) return;
  const int file = file_number_next();
  file_open(Path, FILE_BINARY, file);
  MapLayout layout;
  if (MapFileInspectOpen(file, layout) == MAP_OK) BuildWorld(file, layout);
  file_close(file);
  BuildCellIndex();
}

int32_t LoadTexture(const std::string& Path) {
  const Handle image = image_load(Path, IMAGE_32);
  if (!image_valid(image)) {
    error_raise(ERR_INVALID_HANDLE);  // once, for a texture that will not load
    return 0;
  }
  const Handle hardware = image_copy(image, IMAGE_HARDWARE);
  image_free(image);
  return hardware;
}
