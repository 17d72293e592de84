// "Load Map": a map file into the model, its textures into the texture folder.
#include <algorithm>
#include <cstdint>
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
    // Cut to nothing first and written through a second opening: writing straight after
    // the cut makes the file system force the data out to disk when the file is closed.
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
// The texture grids and the kinds are written whole by the fill below.
void SizeGrids(int w, int h) {
  for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid, &CellKindGrid})
    GridReshapeForOverwrite(*g, w, h);
  GridResizeKeeping(ObjectGrid, w, h);
  GridResizeKeeping(SoundGrid, w, h);
  for (Grid2<HeightRecord>* g : {&WallHeightGrid, &CeilingHeightGrid, &FloorHeightGrid})
    GridResizeKeeping(*g, w, h);
  MapWidth = static_cast<float>(w);
  MapHeight = static_cast<float>(h);
}

// Cells of one layer read from the file per read: enough that a read costs little per cell,
// few enough that the three layers' cells are still in the cache when they are stored.
constexpr size_t kCellsPerRead = size_t(1) << 14;

struct GridFill {
  int file = 0;
  const MapLayout* map = nullptr;
  // For a file value v from 1 to N the Handle of TextureList entry v - 1, at index v; index
  // 0 holds the empty cell that every other value loads as.
  std::vector<int32_t> handles;
  std::vector<int32_t> values[3];  // the rows of one read, per layer
  bool unnamed = false;            // a value of 0 or above N was met
};

// The texture number a file value names (1 to N, for TextureList entry v - 1), or 0, the
// empty cell, for any other value. Without branches: the values of a layer follow no pattern
// a branch could learn.
inline uint32_t CellEntry(uint32_t v, uint32_t n) { return v & (0u - static_cast<uint32_t>(v <= n)); }

// Whether a value was taken for an empty cell although it is not negative (0, or above N).
inline uint32_t Unnamed(uint32_t v, uint32_t entry) { return (entry == 0) & (v >> 31 == 0); }

// Row y of the three texture grids and of CellKindGrid from one row of each layer, in one
// pass so that each cell's kind is computed while its three layers are at hand. Column 0 is
// not in the file and stays empty.
void StoreRow(GridFill& f, size_t first, int y) {
  const int w = f.map->GridWidth, h = f.map->GridHeight;
  int32_t* wall = GridRow(WallGrid, w, h, 0, y);
  int32_t* floor = GridRow(FloorGrid, w, h, 0, y);
  int32_t* ceiling = GridRow(CeilingGrid, w, h, 0, y);
  int32_t* kind = GridRow(CellKindGrid, w, h, 0, y);
  const int32_t* wv = f.values[LAYER_WALL].data() + first;
  const int32_t* fv = f.values[LAYER_FLOOR].data() + first;
  const int32_t* cv = f.values[LAYER_CEILING].data() + first;
  const int32_t* handles = f.handles.data();
  const uint32_t n = static_cast<uint32_t>(f.handles.size() - 1);
  uint32_t unnamed = 0;
  wall[0] = floor[0] = ceiling[0] = kind[0] = 0;
  for (int x = 0; x < w; ++x) {
    const uint32_t a = static_cast<uint32_t>(wv[x]), b = static_cast<uint32_t>(fv[x]),
                   c = static_cast<uint32_t>(cv[x]);
    const uint32_t ea = CellEntry(a, n), eb = CellEntry(b, n), ec = CellEntry(c, n);
    unnamed |= Unnamed(a, ea) | Unnamed(b, eb) | Unnamed(c, ec);
    const int32_t hw = handles[ea], hf = handles[eb], hc = handles[ec];
    wall[x + 1] = hw;
    floor[x + 1] = hf;
    ceiling[x + 1] = hc;
    kind[x + 1] = CellKindCode(hw, hf, hc);
  }
  if (unnamed) f.unnamed = true;
}

// Every cell of the four grids, which have just been given the map's size; row 0 is not in
// the file and stays empty. The three layers are read side by side, a run of rows at a time.
void FillGrids(GridFill& f) {
  const int w = f.map->GridWidth, h = f.map->GridHeight;
  for (Grid2<int32_t>* g : {&WallGrid, &FloorGrid, &CeilingGrid, &CellKindGrid}) {
    int32_t* top = GridRow(*g, w, h, 0, 0);
    std::fill(top, top + w + 1, 0);
  }
  const int rows_per_read = static_cast<int>(std::max<size_t>(1, kCellsPerRead / size_t(w)));
  for (std::vector<int32_t>& v : f.values)
    v.resize(static_cast<size_t>(std::min(rows_per_read, h)) * size_t(w));
  for (int y = 1; y <= h; y += rows_per_read) {
    const int rows = std::min(rows_per_read, h - y + 1);
    for (MapLayer layer : {LAYER_WALL, LAYER_FLOOR, LAYER_CEILING})
      MapFileReadCells(f.file, *f.map, layer, int64_t(y - 1) * w, size_t(rows) * size_t(w),
                       f.values[layer].data());
    for (int r = 0; r < rows; ++r) StoreRow(f, size_t(r) * size_t(w), y + r);
  }
}

}  // namespace

int32_t LoadTextureImage(const std::string& path) { return image_load(path, IMAGE_32); }

void LoadMap(const std::string& path) {
  MapLayout m;
  const int file = MapFileOpenChecked(path, m);
  if (file == 0) return;
  // The whole layout has been checked against the file's length: from here on every read
  // lies inside the file, and no count from it can ask for more than the file holds.
  PrintHeaderLines(m.Header);
  std::vector<std::string> paths = ExtractTextures(file, m);
  FreeOldTextures();
  RebuildTextureList(paths);
  const int w = m.GridWidth, h = m.GridHeight;
  SizeGrids(w, h);
  GridFill fill;
  fill.file = file;
  fill.map = &m;
  fill.handles.push_back(0);
  for (int i = TextureList.lo; i <= TextureList.hi; ++i)
    fill.handles.push_back(TextureList(i).Handle);
  FillGrids(fill);
  file_close(file);
  ViewLeft = 0;
  ViewRight = 36;
  ViewTop = 0;
  ViewBottom = 35;
  // One report for the whole file, raised once the model is whole again.
  if (fill.unnamed) error_raise(ERR_SUBSCRIPT);
}
