// The map file: the one place that knows its layout. Shared by the editor (save, load,
// preview, header check) and the viewer's world loader.
//
// Layout (every number a signed 32-bit little-endian integer, no padding):
//   0   "MAP3D"                          signature, case matters
//   5   TextureCount N
//   9   CellCount                        painted cells, for display only
//   13  TextureDataOffset                21 + 8N + sum of name lengths
//   17  GridDataOffset                   TextureDataOffset + sum of file sizes
//   21  N name lengths, N file sizes, then the N names back to back
//   TextureDataOffset: the N texture files, byte for byte, back to back
//   GridDataOffset: GridWidth w, GridHeight h, then the wall, floor and ceiling layers,
//       w*h values each, rows outer and columns inner. -1 is an empty cell, 1..N a texture.
//   The file ends right after the ceiling layer.
//
// Nothing read from a file is trusted: MapFileInspect accepts a file only when every count,
// size and offset in it agrees with the layout above and with the file's real length, so a
// caller may size its tables and grids from an accepted MapLayout without further checks of
// the file. Memory is another matter: an accepted file may still ask for more than there is,
// and every reader here ends then in the critical "Out of memory", as a caller sizing from a
// MapLayout must (storage_size, the checked arrays).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

constexpr int MAP_HEADER_SIZE = 21;
constexpr int32_t MAP_EMPTY_CELL = -1;
extern const char MAP_SIGNATURE[6];  // "MAP3D"

enum MapLayer { LAYER_WALL = 0, LAYER_FLOOR = 1, LAYER_CEILING = 2 };

struct MapHeader {
  char Signature[5];
  int32_t TextureCount;
  int32_t CellCount;
  int32_t TextureDataOffset;
  int32_t GridDataOffset;
};

struct MapDirectoryEntry {
  std::string Name;    // raw bytes from the file; MapTextureFileName makes a file name of it
  int32_t Size = 0;    // bytes of the embedded file
  int64_t Offset = 0;  // where those bytes start in the map file (from 0)
};

// Everything a reader needs, taken from a file that MapFileInspect accepted.
struct MapLayout {
  MapHeader Header{};
  int64_t FileLength = 0;
  std::vector<MapDirectoryEntry> Entries;  // N entries, directory order (entry k-1 is texture k)
  int32_t GridWidth = 0;                   // w >= 1
  int32_t GridHeight = 0;                  // h >= 1
  int64_t LayerOffset[3] = {0, 0, 0};      // file offsets of the wall, floor and ceiling layers
};

// Why a file was refused (MAP_OK when it was accepted).
enum MapCheck {
  MAP_OK = 0,
  MAP_NO_FILE,        // no file of that name
  MAP_NOT_OPENED,     // something stands under the name that could not be opened (reported)
  MAP_BAD_SIGNATURE,  // does not begin with "MAP3D" (or is shorter than the header)
  MAP_BAD_LAYOUT      // a count, size or offset that does not fit the file
};

// ---- reading
// Checks the whole file against its length and fills `layout`. Accepts only files whose
// TextureCount is at least 1, whose name lengths and file sizes are not negative, whose two
// offsets are exactly where the directory and the data end, whose grid is at least 1 by 1,
// and whose length is exactly GridDataOffset + 8 + 12*w*h.
MapCheck MapFileInspect(const std::string& path, MapLayout& layout);
MapCheck MapFileInspectBytes(const uint8_t* bytes, size_t length, MapLayout& layout);
// A map file opened for reading only (never made, whatever stands under its name by then):
// the open file's number, which the caller closes, or 0 once the open has been refused and
// reported, with nothing left open.
int MapFileOpenForReading(const std::string& path);
// The same check on a file already open for reading under `file` (a platform file number).
MapCheck MapFileInspectOpen(int file, MapLayout& layout);

// The editor's readers: `path` opened for reading and checked. Answers the open file's
// number, which the caller closes, or 0 with nothing left open: when no file of that name
// exists (nothing is shown), when what stands there cannot be opened (the open's one error
// box, nothing more), or when it is not an accepted map file, after printing
// "Unsupported MAP format." as one line at the text cursor of the drawing destination.
int MapFileOpenChecked(const std::string& path, MapLayout& layout);

// The bytes of directory entry `entry` (0 .. N-1) from the open file, into `bytes`. False when
// they could not all be read (the file cut since it was checked), with nothing reported: the
// caller makes one report for the whole map.
bool MapFileReadTexture(int file, const MapLayout& layout, int entry, std::vector<uint8_t>& bytes);
// One layer as w*h values in file order (value j*w + i is file cell (i, j)).
void MapFileReadLayer(int file, const MapLayout& layout, MapLayer layer,
                      std::vector<int32_t>& values);
// Values `first` to `first + count - 1` of a layer in file order (from 0; callers stay
// inside w*h), into `values`.
void MapFileReadCells(int file, const MapLayout& layout, MapLayer layer, int64_t first,
                      size_t count, int32_t* values);
void MapFileLayerFromBytes(const uint8_t* bytes, const MapLayout& layout, MapLayer layer,
                           std::vector<int32_t>& values);

// A name from a file may become a file name only when it is not empty, holds no "\", "/"
// or ":" and is neither "." nor "..".
bool MapNameIsPlain(const std::string& name);
// The file name a texture of the map is written under: a plain name as it is; else its last
// part after any "\", "/", ":" or NUL, and "texture" where that part is empty, "." or "..";
// shortened as MapFileNameWithTag does when longer than a folder's entries may be. Two
// textures that come to one name are told apart as any two of the same name are.
std::string MapTextureFileName(const std::string& name);
// The longest name of a folder's entry, in bytes.
constexpr size_t MAP_FILE_NAME_MAX = NAME_MAX;
// `name` with `tag` (" 1") put before its extension (from its last "."), or after it when it
// has none. Where that is longer than MAP_FILE_NAME_MAX bytes, the part before the extension is
// cut short, never inside a UTF-8 character, so that the extension and the tag stay; a
// "extension" too long to be one is cut with the rest, and the tag follows. A cut that leaves
// nothing but dots of that part takes "texture" for it, as a name no folder can hold does (the
// extension kept unless it is a bare ".").
std::string MapFileNameWithTag(const std::string& name, const std::string& tag);
// The entry written for a place of the texture list that holds no texture: no name and no
// bytes. It has no file to write and nothing to load, and stays an empty place.
bool MapEntryIsEmptySlot(const MapDirectoryEntry& entry);

// 1 when the file exists and is an accepted map file (so TextureCount >= 1), else 0.
int IsMapFile(const std::string& path);

// ---- writing
struct MapTextureData {
  std::string Name;            // final component of the texture's path ("" for an empty slot)
  std::vector<uint8_t> Bytes;  // the texture file's bytes (none for an empty slot)
};

// Writes one complete map file at `path`, made new: whatever stood under the name in any
// letter case is removed first (a link itself, never what it points to). The layers hold w*h file
// values each (-1 or a texture number), rows outer. Answers false, after removing whatever it
// wrote, when the file could not be written completely or the textures do not fit the
// format's 2 GiB limit.
bool MapFileWrite(const std::string& path, const std::vector<MapTextureData>& textures,
                  int32_t cell_count, int32_t w, int32_t h, const int32_t* wall,
                  const int32_t* floor, const int32_t* ceiling);

// The same in steps, for writers that produce the layers a piece at a time: Begin makes the
// file new (as file_create_new does, with `replace`) and writes everything before the layers,
// Cells appends layer values (3*w*h in all, wall, floor, ceiling), End closes and answers
// whether the file is complete. Each step answers false once the file has failed: the writing
// stops at the first error reported (one box), and the failed file is closed and removed at
// once, so a writer just stops calling. Without `replace`, a name in use in any letter case
// fails Begin without a box, with InUse set. Given a held folder, `path` is the name of an
// entry in it, and the file is made and removed there.
struct MapWriter {
  int File = 0;
  std::string Path;
  HeldFolder* Folder = nullptr;
  int64_t Expected = 0;
  size_t ErrorsBefore = 0;
  bool Failed = false;
  bool InUse = false;
};
bool MapFileWriteBegin(MapWriter& writer, const std::string& path,
                       const std::vector<MapTextureData>& textures, int32_t cell_count,
                       int32_t w, int32_t h, bool replace, HeldFolder* folder = nullptr);
bool MapFileWriteCells(MapWriter& writer, const int32_t* values, size_t count);
bool MapFileWriteEnd(MapWriter& writer);

// ---- preview
// A picture of the map: 5 pixels a cell (walls white, floors yellow where there is no wall,
// ceilings translucent red over both) and three lines of text under it. Answers the new
// image's handle, owned by the caller, or 0 when the file is missing, is not an accepted map
// file ("Unsupported MAP format." is printed then) or is too large to picture.
int32_t MapPreview(const std::string& path);
