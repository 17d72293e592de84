// Reading one map file into the viewer's world: its textures are written into "SWAPP" and
// loaded as hardware images, its three layers become wall, floor and ceiling cells.
//
// The file is checked whole by the map file reader before anything is made from it, so no
// table, texture file or grid is ever sized from a number the file cannot back up.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mapfile/mapfile.h"
#include "viewer/viewer.h"

const char* const ViewerTextureFolder = "SWAPP";
float MapColumns = 0, MapRows = 0;

namespace {

// Each texture is written and loaded before the next is written, so two entries of the same
// name (or of names that come to one file name) each show their own bytes. Its file is made
// new: whatever stood under the name in the scratch folder, in any letter case, is removed
// first (a link itself, never what it points to). A texture whose file could not be written
// whole is not loaded, its one report made, and nothing of the file stays, so that a later
// texture still finds the room it took. A name no folder can hold ("sub/y.png", "C:x.png",
// "..", "") is written under a file name made from it, inside the scratch folder.
//
// The scratch folder is made a real folder (a link standing under its name would have the
// removals and writes land in the folder it points to, which is someone else's), then opened
// once and held for the whole load: every removal and write is made in the folder opened, so a
// link put under its name while the map loads leads nowhere the load goes. Each picture is
// loaded from the bytes in hand. A scratch folder that cannot be made leaves every texture out:
// its cause is raised for each of them, so that the one box of that cause counts them all, and
// no texture is written.
void LoadTextures(int file, const MapLayout& layout, Array1<int32_t>& table) {
  const int n = static_cast<int>(layout.Entries.size());
  array_redim(table, 0, n);
  HeldFolder scratch;
  bool held = false;
  int refused = 0;  // the error the scratch folder was refused with
  // A received map may hold thousands of textures that fail alike: one box for each cause.
  error_batch_begin("Textures");
  for (int k = 1; k <= n; ++k) {
    if (MapEntryIsEmptySlot(layout.Entries[static_cast<size_t>(k - 1)])) continue;
    const std::string name = MapTextureFileName(layout.Entries[static_cast<size_t>(k - 1)].Name);
    error_batch_item(name);
    if (refused != 0) {
      error_raise(refused);
      continue;
    }
    if (!held) {
      if (!folder_hold(ViewerTextureFolder, scratch, HOLD_REAL)) {
        refused = error_last();
        continue;
      }
      held = true;
      held_list(scratch);  // where it cannot be listed, each name is asked for by itself
    }
    std::vector<uint8_t> bytes;
    if (!MapFileReadTexture(file, layout, k - 1, bytes)) continue;  // cut: the map's report
    if (held_file_write_new(scratch, name, bytes.data(), bytes.size(), true) ==
        NEW_FILE_MADE)
      table(k) = LoadTextureBytes(bytes);
  }
  folder_release(scratch);
  error_batch_end();
}

// A layer value names a texture only from 1 to N; 0 and values above N build nothing.
// Negative values are empty cells.
bool NamesTexture(int32_t v, int n) { return v >= 1 && v <= n; }
bool NamesNoTexture(int32_t v, int n) { return v == 0 || v > n; }

// The three layers of the file, each w*h values, rows outer.
struct Layers {
  int w, h, n;
  std::vector<int32_t> wall, floor, ceiling;
  int32_t at(const std::vector<int32_t>& layer, int x, int y) const {
    return layer[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
};

// Whether a value the build looks up names no texture: every wall and ceiling value, and the
// floor values where no wall stands (a floor under a wall is never looked up).
bool AnyUsedValueNamesNoTexture(const Layers& m) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (NamesNoTexture(m.at(m.wall, x, y), m.n) || NamesNoTexture(m.at(m.ceiling, x, y), m.n) ||
          (WallFlagGrid(x, y) == 0 && NamesNoTexture(m.at(m.floor, x, y), m.n)))
        return true;
  return false;
}

// Counts every cell and vertex the map adds, in a first pass over the grids, and gives both
// tables their storage for them in one step: while the builders append, neither table grows
// (and copies itself) again. Tables that could not index that many entries are out of memory.
void ReserveTables(const Layers& m) {
  int64_t cells = 0, vertices = 0;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      if (WallFlagGrid(x, y) != 0) {
        const int n = WallVertexCount(WallNeighbourCode(WallFlagGrid, x, y));
        cells += n > 0;
        vertices += n;
      } else if (NamesTexture(m.at(m.floor, x, y), m.n)) {
        cells += 1, vertices += 4;
      }
      if (NamesTexture(m.at(m.ceiling, x, y), m.n)) cells += 1, vertices += 4;
    }
  cells += array_ubound(CellTable);
  vertices += array_ubound(VertexTable);
  if (cells > INT32_MAX || vertices > INT32_MAX) error_critical("Out of memory");
  array_reserve(CellTable, static_cast<int>(cells));
  array_reserve(VertexTable, static_cast<int>(vertices));
}

// Walls first (their neighbour codes need the whole wall layer, known by now), then the
// floors where no wall stands, then the ceilings, each in row-major order.
void BuildCells(const Layers& m, const Array1<int32_t>& table) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (WallFlagGrid(x, y) != 0)
        BuildWallCell(float(x), float(y), table(m.at(m.wall, x, y)),
                      WallNeighbourCode(WallFlagGrid, x, y));
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const int32_t v = m.at(m.floor, x, y);
      if (NamesTexture(v, m.n) && WallFlagGrid(x, y) == 0)
        BuildFloorCell(float(x), float(y), table(v));
    }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const int32_t v = m.at(m.ceiling, x, y);
      if (NamesTexture(v, m.n)) BuildCeilingCell(float(x), float(y), table(v));
    }
}

void BuildWorld(int file, const MapLayout& layout) {
  Array1<int32_t> table;
  LoadTextures(file, layout, table);
  Layers m{layout.GridWidth, layout.GridHeight, static_cast<int>(layout.Entries.size()), {}, {}, {}};
  MapFileReadLayer(file, layout, LAYER_WALL, m.wall);
  MapFileReadLayer(file, layout, LAYER_FLOOR, m.floor);
  MapFileReadLayer(file, layout, LAYER_CEILING, m.ceiling);
  MapColumns = static_cast<float>(m.w);
  MapRows = static_cast<float>(m.h);
  grid_redim(WallFlagGrid, 0, m.w, 0, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (NamesTexture(m.at(m.wall, x, y), m.n)) WallFlagGrid(x, y) = 1;
  ReserveTables(m);
  BuildCells(m, table);
  // One report for the whole file, not one per cell.
  if (AnyUsedValueNamesNoTexture(m)) error_raise(ERR_SUBSCRIPT);
}

// The map at Path opened for reading and checked whole: its open file, or 0, with nothing left
// open, after the one box of the load, which names Path as the viewer looked for it, so that a
// mistyped name is told from a broken program. No file at the name (nor a folder of it) is
// "File not found", whatever of the path is missing; what stands there but will not open is the
// open's own cause; a file that opens but is no map the viewer can read is said so as the
// editor's picker says it. Yes goes on into the empty world, No ends the viewer.
int OpenMap(const std::string& Path, bool found, MapLayout& layout) {
  error_batch_begin("Files");
  error_batch_item(Path);
  int file = 0;
  if (!found)
    error_raise(ERR_FILE_NOT_FOUND);
  else
    file = MapFileOpenForReading(Path);
  if (file != 0 && MapFileInspectOpen(file, layout) != MAP_OK) {
    error_raise_message("Unsupported MAP format.");
    file_close(file);
    file = 0;
  }
  error_batch_end();
  return file;
}

void ReadWorld(const std::string& Path, bool found) {
  const PlaceScope place("LoadWorld");
  MapLayout layout;
  const int file = OpenMap(Path, found, layout);
  if (file != 0) {
    BuildWorld(file, layout);
    file_close(file);
  }
  BuildCellIndex();
}

}  // namespace

void LoadWorld(const std::string& Path) { ReadWorld(Path, file_exists(Path)); }

void LoadWorldFound(const std::string& Path) { ReadWorld(Path, true); }

int32_t LoadTexture(const std::string& Path) { return LoadHardwareTexture(Path, false); }

namespace {

// Loaded as a hardware image at once: a 32-bit image copied to one would hold the picture
// twice for a moment. A picture past the image budget does not load either, and says so.
int32_t HardwareTextureOf(Handle hardware, bool KeyLight) {
  if (!image_valid(hardware)) {
    // once, for a texture that will not load
    error_raise(image_refused_for_memory() ? ERR_OUT_OF_MEMORY : ERR_INVALID_HANDLE);
    return 0;
  }
  if (KeyLight) image_set_alpha(0, 200, 200, 200, 255, 255, 255, hardware);
  return hardware;
}

}  // namespace

int32_t LoadHardwareTexture(const std::string& Path, bool KeyLight) {
  PLACE();
  return HardwareTextureOf(image_load(Path, IMAGE_HARDWARE), KeyLight);
}

namespace {

// The side a texture is kept within: the smallest power of two that covers the screen's longer
// side (a wall never shows more of a texture than the screen has pixels), within what the
// display takes.
int TextureSideCap() {
  const int screen = std::max(desktop_width(), desktop_height());
  int side = SmallestTextureSide;
  while (side < screen && side <= INT32_MAX / 2) side *= 2;
  return std::min(side, texture_side_max());
}

}  // namespace

// Where the budget is short, the texture is kept at half its size, then half again, until both
// sides are within the smallest: a wall shows its texture while any size of it fits.
int32_t LoadTextureBytes(const std::vector<uint8_t>& Bytes) {
  const PlaceScope place("LoadHardwareTexture");
  Handle image = -1;
  for (int side = TextureSideCap();; side /= 2) {
    image = image_load_bytes_fitted(Bytes.data(), Bytes.size(), IMAGE_HARDWARE, side);
    if (image != -1 || !image_refused_for_memory() || side <= SmallestTextureSide) break;
  }
  return HardwareTextureOf(image, false);
}
