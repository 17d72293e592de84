// "Load Map": a map file into the model, its textures into the texture folder.
#include <algorithm>
#include <vector>

#include "editor/model/grid_rows.h"
#include "editor/model/map_document.h"
#include "editor/model/model.h"

namespace {

void PrintHeaderLines(const MapHeader& h) {
  text_print("V souboru je:" + number_text_i32(h.TextureCount) + " textur");
  text_print("V souboru je:" + number_text_i32(h.CellCount) + " vrcholu");
  text_print("Zacatek dat textur: " + number_text_i32(h.TextureDataOffset) + " ");
  text_print("Zacatek dat vrcholu: " + number_text_i32(h.GridDataOffset) + " ");
  frame_display();
}

// Each usable texture written out as "TEXTURES\<name>"; answers the paths, "" where the name
// was refused.
std::vector<std::string> ExtractTextures(int file, const MapLayout& m) {
  if (!dir_exists("TEXTURES")) dir_make("TEXTURES");
  std::vector<std::string> paths;
  for (size_t k = 0; k < m.Entries.size(); ++k) {
    const std::string& name = m.Entries[k].Name;
    if (!MapNameIsPlain(name)) {
      paths.emplace_back();
      continue;
    }
    std::string path = "TEXTURES\\" + name;
    std::vector<uint8_t> bytes = MapFileReadTexture(file, m, static_cast<int>(k));
    int out = file_number_next();
    file_open(path, FILE_OUTPUT, out);
    file_close(out);
    file_open(path, FILE_BINARY, out);
    if (!bytes.empty()) file_put(out, bytes.data(), bytes.size());
    file_close(out);
    paths.push_back(path);
  }
  return paths;
}

// The old textures' images go with the entries that held them.
void FreeOldTextures() {
  std::vector<int32_t> freed;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) {
    int32_t h = TextureList(i).Handle;
    if (h >= -1 || std::find(freed.begin(), freed.end(), h) != freed.end()) continue;
    image_free(h);
    freed.push_back(h);
    if (static_cast<int32_t>(CurrentTexture) == h) CurrentTexture = 0;
  }
}

void RebuildTextureList(const std::vector<std::string>& paths) {
  array_redim(TextureList, 0, static_cast<int>(paths.size()) - 1);
  for (size_t k = 0; k < paths.size(); ++k) {
    TextureEntry& e = TextureList(static_cast<int>(k));
    e.FilePath = paths[k];
    e.Handle = paths[k].empty() ? -1 : LoadTextureImage(paths[k]);
  }
}

// Every map grid takes the map's size, so no later access by column and row leaves one.
void SizeGrids(int w, int h) {
  for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid, &CellKindGrid}) {
    if (g->lo1 == 0 && g->lo2 == 0 && g->hi1 == w && g->hi2 == h)
      std::fill(g->data.begin(), g->data.end(), 0);
    else
      grid_redim(*g, 0, w, 0, h);
  }
  GridResizeKeeping(ObjectGrid, w, h);
  GridResizeKeeping(SoundGrid, w, h);
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    GridResizeKeeping(*g, w, h);
  MapWidth = static_cast<float>(w);
  MapHeight = static_cast<float>(h);
}

// Cell values that name no texture (0 or above the count) load as empty cells; answers how
// many there were. The grid has just been sized to the map, so whole rows are written, each
// read straight from the file.
int64_t FillGrid(int file, const MapLayout& m, MapLayer layer, Grid2<int32_t>& grid) {
  const int w = m.GridWidth, h = m.GridHeight;
  const int32_t n = TextureList.count();
  std::vector<int32_t> handles(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) handles[static_cast<size_t>(i)] = TextureList(i).Handle;
  std::vector<int32_t> values(static_cast<size_t>(w));
  int64_t unnamed = 0;
  for (int y = 1; y <= h; ++y) {
    MapFileReadCells(file, m, layer, int64_t(y - 1) * w, values.size(), values.data());
    int32_t* row = GridRow(grid, w, h, 1, y);
    for (int x = 0; x < w; ++x) {
      int32_t value = values[static_cast<size_t>(x)];
      if (value < 0) continue;
      if (value == 0 || value > n) {
        ++unnamed;
        continue;
      }
      row[x] = handles[static_cast<size_t>(value - 1)];
    }
  }
  return unnamed;
}

void FillCellKinds(int w, int h) {
  for (int y = 1; y <= h; ++y) {
    const int32_t* wall = GridRow(WallGrid, w, h, 1, y);
    const int32_t* floor = GridRow(FloorGrid, w, h, 1, y);
    const int32_t* ceiling = GridRow(CeilingGrid, w, h, 1, y);
    int32_t* kind = GridRow(CellKindGrid, w, h, 1, y);
    for (int x = 0; x < w; ++x) kind[x] = CellKindCode(wall[x], floor[x], ceiling[x]);
  }
}

}  // namespace

int32_t LoadTextureImage(const std::string& path) { return image_load(path, IMAGE_32); }

void LoadMap(const std::string& path) {
  if (path.empty() || !file_exists(path)) return;
  int file = file_number_next();
  file_open(path, FILE_BINARY, file);
  MapLayout m;
  if (MapFileInspectOpen(file, m) != MAP_OK) {
    text_print("Unsupported MAP format.");
    file_close(file);
    return;
  }
  // The whole layout has been checked against the file's length: from here on every read
  // lies inside the file, and no count from it can ask for more than the file holds.
  PrintHeaderLines(m.Header);
  std::vector<std::string> paths = ExtractTextures(file, m);
  FreeOldTextures();
  RebuildTextureList(paths);
  const int w = m.GridWidth, h = m.GridHeight;
  SizeGrids(w, h);
  int64_t unnamed = FillGrid(file, m, LAYER_WALL, WallGrid);
  unnamed += FillGrid(file, m, LAYER_FLOOR, FloorGrid);
  unnamed += FillGrid(file, m, LAYER_CEILING, CeilingGrid);
  file_close(file);
  FillCellKinds(w, h);
  ViewLeft = 0;
  ViewRight = 36;
  ViewTop = 0;
  ViewBottom = 35;
  // One report for the whole file, raised once the model is whole again.
  if (unnamed > 0) error_raise(ERR_SUBSCRIPT);
}
