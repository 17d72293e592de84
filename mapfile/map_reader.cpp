// Reading map files: one check of the whole layout against the file's length, then plain
// reads of the parts a caller wants. The same check serves files on disk and bytes in memory.
//
// A file the check accepts may still ask for more memory than there is (a 2 GB texture, a
// grid of a hundred million cells): every table, name, texture and layer sized from the file
// is given its storage by storage_size, so that a refusal ends in the "Out of memory" box
// instead of an exception no one catches.
#include <bit>
#include <cstring>
#include <string>

#include "mapfile/mapfile.h"
#include "platform/platform.h"

const char MAP_SIGNATURE[6] = "MAP3D";

namespace {

// Where the bytes come from: an open platform file or a block of memory.
struct Source {
  int file = 0;
  const uint8_t* bytes = nullptr;
  int64_t length = 0;
};

// Callers never ask for bytes outside 0 .. length.
void SourceRead(const Source& s, int64_t offset, void* out, size_t count) {
  if (count == 0) return;
  if (s.bytes)
    std::memcpy(out, s.bytes + offset, count);
  else
    file_get(s.file, offset + 1, out, count);
}

int32_t LittleI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

// Values arrive in file byte order; only a big-endian host has anything to turn round.
void FixByteOrder(int32_t* values, size_t count) {
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < count; ++i)
      values[i] = LittleI32(reinterpret_cast<const uint8_t*>(values + i));
}

MapCheck ReadHeader(const Source& s, MapHeader& h) {
  uint8_t raw[MAP_HEADER_SIZE] = {};
  SourceRead(s, 0, raw, static_cast<size_t>(std::min<int64_t>(s.length, MAP_HEADER_SIZE)));
  std::memcpy(h.Signature, raw, 5);
  h.TextureCount = LittleI32(raw + 5);
  h.CellCount = LittleI32(raw + 9);
  h.TextureDataOffset = LittleI32(raw + 13);
  h.GridDataOffset = LittleI32(raw + 17);
  if (std::memcmp(h.Signature, MAP_SIGNATURE, 5) != 0) return MAP_BAD_SIGNATURE;
  if (s.length < MAP_HEADER_SIZE) return MAP_BAD_LAYOUT;
  return MAP_OK;
}

// The directory tables, names and data offsets. Every size is checked before it is used, and
// the running sums stop as soon as they pass the file's length, so they cannot overflow.
MapCheck ReadDirectory(const Source& s, MapLayout& m) {
  const int64_t n = m.Header.TextureCount;
  if (n < 1) return MAP_BAD_LAYOUT;
  if (n > (s.length - MAP_HEADER_SIZE) / 8) return MAP_BAD_LAYOUT;
  std::vector<uint8_t> tables;
  storage_size(tables, static_cast<uint64_t>(8 * n), false);
  SourceRead(s, MAP_HEADER_SIZE, tables.data(), tables.size());

  int64_t names_end = MAP_HEADER_SIZE + 8 * n;
  int64_t data_end = 0;
  storage_size(m.Entries, static_cast<uint64_t>(n), false);
  for (int64_t k = 0; k < n; ++k) {
    int32_t name_length = LittleI32(&tables[static_cast<size_t>(4 * k)]);
    int32_t size = LittleI32(&tables[static_cast<size_t>(4 * (n + k))]);
    if (name_length < 0 || size < 0) return MAP_BAD_LAYOUT;
    names_end += name_length;
    data_end += size;
    if (names_end > s.length || data_end > s.length) return MAP_BAD_LAYOUT;
    storage_size(m.Entries[static_cast<size_t>(k)].Name, static_cast<uint64_t>(name_length),
                 false);
    m.Entries[static_cast<size_t>(k)].Size = size;
  }
  if (m.Header.TextureDataOffset != names_end) return MAP_BAD_LAYOUT;
  if (m.Header.GridDataOffset != names_end + data_end) return MAP_BAD_LAYOUT;

  // The names lie back to back: one read for all of them, not one for each.
  int64_t at = MAP_HEADER_SIZE + 8 * n;
  std::string names;
  storage_size(names, static_cast<uint64_t>(names_end - at), false);
  SourceRead(s, at, names.data(), names.size());
  size_t from = 0;
  for (MapDirectoryEntry& e : m.Entries) {
    e.Name.assign(names, from, e.Name.size());
    from += e.Name.size();
  }
  at = names_end;
  for (MapDirectoryEntry& e : m.Entries) {
    e.Offset = at;
    at += e.Size;
  }
  return MAP_OK;
}

MapCheck ReadGridSize(const Source& s, MapLayout& m) {
  const int64_t grid = m.Header.GridDataOffset;
  if (grid + 8 > s.length) return MAP_BAD_LAYOUT;
  uint8_t raw[8];
  SourceRead(s, grid, raw, 8);
  int64_t w = LittleI32(raw), h = LittleI32(raw + 4);
  if (w < 1 || h < 1) return MAP_BAD_LAYOUT;
  int64_t cells_room = (s.length - grid - 8) / 12;
  if (w > cells_room / h) return MAP_BAD_LAYOUT;
  if (grid + 8 + 12 * w * h != s.length) return MAP_BAD_LAYOUT;
  m.GridWidth = static_cast<int32_t>(w);
  m.GridHeight = static_cast<int32_t>(h);
  for (int layer = 0; layer < 3; ++layer) m.LayerOffset[layer] = grid + 8 + 4 * w * h * layer;
  return MAP_OK;
}

MapCheck Inspect(const Source& s, MapLayout& m) {
  m = MapLayout{};
  m.FileLength = s.length;
  MapCheck r = ReadHeader(s, m.Header);
  if (r == MAP_OK) r = ReadDirectory(s, m);
  if (r == MAP_OK) r = ReadGridSize(s, m);
  if (r != MAP_OK) {
    MapHeader header = m.Header;
    m = MapLayout{};
    m.Header = header;
    m.FileLength = s.length;
  }
  return r;
}

size_t LayerCells(const MapLayout& m) {
  return static_cast<size_t>(m.GridWidth) * static_cast<size_t>(m.GridHeight);
}

}  // namespace

MapCheck MapFileInspectOpen(int file, MapLayout& layout) {
  Source s;
  s.file = file;
  s.length = file_length(file);
  return Inspect(s, layout);
}

// Reading on from an unopened number would report every read as well. Opened for reading
// only, so that an entry gone meanwhile is never made.
int MapFileOpenForReading(const std::string& path) {
  const size_t errors = error_log().size();
  const int file = file_number_next();
  file_open(path, FILE_INPUT, file);
  return error_log().size() == errors ? file : 0;
}

MapCheck MapFileInspect(const std::string& path, MapLayout& layout) {
  layout = MapLayout{};
  if (!file_exists(path)) return MAP_NO_FILE;
  const int file = MapFileOpenForReading(path);
  if (file == 0) return MAP_NOT_OPENED;
  MapCheck r = MapFileInspectOpen(file, layout);
  file_close(file);
  return r;
}

int MapFileOpenChecked(const std::string& path, MapLayout& layout) {
  layout = MapLayout{};
  if (!file_exists(path)) return 0;
  const int file = MapFileOpenForReading(path);
  if (file == 0) return 0;
  if (MapFileInspectOpen(file, layout) == MAP_OK) return file;
  text_print("Unsupported MAP format.");
  file_close(file);
  return 0;
}

MapCheck MapFileInspectBytes(const uint8_t* bytes, size_t length, MapLayout& layout) {
  Source s;
  s.bytes = bytes;
  s.length = static_cast<int64_t>(length);
  return Inspect(s, layout);
}

// The file's position moves on only by the bytes really read, which shows a file cut since
// its layout was checked without a call of its own.
bool MapFileReadTexture(int file, const MapLayout& layout, int entry, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (entry < 0 || static_cast<size_t>(entry) >= layout.Entries.size()) return false;
  const MapDirectoryEntry& e = layout.Entries[static_cast<size_t>(entry)];
  storage_size(bytes, static_cast<uint64_t>(e.Size), true);
  if (bytes.empty()) return true;
  file_get(file, e.Offset + 1, bytes.data(), bytes.size());
  return file_position(file) == e.Offset + 1 + e.Size;
}

void MapFileReadLayer(int file, const MapLayout& layout, MapLayer layer,
                      std::vector<int32_t>& values) {
  values.clear();
  storage_size(values, LayerCells(layout), true);
  MapFileReadCells(file, layout, layer, 0, values.size(), values.data());
}

void MapFileReadCells(int file, const MapLayout& layout, MapLayer layer, int64_t first,
                      size_t count, int32_t* values) {
  if (count == 0) return;
  file_get(file, layout.LayerOffset[layer] + 4 * first + 1, values, 4 * count);
  FixByteOrder(values, count);
}

void MapFileLayerFromBytes(const uint8_t* bytes, const MapLayout& layout, MapLayer layer,
                           std::vector<int32_t>& values) {
  values.clear();
  storage_size(values, LayerCells(layout), true);
  if (!values.empty())
    std::memcpy(values.data(), bytes + layout.LayerOffset[layer], values.size() * 4);
  FixByteOrder(values.data(), values.size());
}

bool MapNameIsPlain(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL byte would cut the name short on its way to the file system.
  return name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos;
}

namespace {

// The file name of a texture whose name leaves none a folder can hold.
const char* const kNamelessTexture = "texture";

}  // namespace

std::string MapTextureFileName(const std::string& name) {
  if (MapNameIsPlain(name)) return MapFileNameWithTag(name, "");
  const size_t cut = name.find_last_of(std::string("\\/:\0", 4));
  std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  return MapNameIsPlain(last) ? MapFileNameWithTag(last, "") : kNamelessTexture;
}

namespace {

// The longest ending after a last "." that is kept whole as a file type; anything longer is
// part of the name.
constexpr size_t kLongestExtension = 16;

// The first bytes of `text`, at most `room` of them, ending between two UTF-8 characters.
std::string CutBetweenCharacters(const std::string& text, size_t room) {
  if (text.size() <= room) return text;
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string MapFileNameWithTag(const std::string& name, const std::string& tag) {
  const size_t dot = name.rfind('.');
  std::string stem = name.substr(0, dot), extension;
  if (dot != std::string::npos) extension = name.substr(dot);
  if (stem.size() + tag.size() + extension.size() <= MAP_FILE_NAME_MAX)
    return stem + tag + extension;
  if (extension.size() > kLongestExtension) {
    stem = name;
    extension.clear();
  }
  std::string kept = CutBetweenCharacters(stem, MAP_FILE_NAME_MAX - tag.size() - extension.size());
  // A cut that leaves nothing of the name, or dots only, would make a file of no name, "." or
  // "..", or hide it behind its extension: it takes the name of a texture whose name no folder
  // can hold, keeping any extension that is more than its dot.
  if (kept.find_first_not_of('.') == std::string::npos) {
    kept = kNamelessTexture;
    if (extension == ".") extension.clear();
  }
  return kept + tag + extension;
}

bool MapEntryIsEmptySlot(const MapDirectoryEntry& entry) {
  return entry.Name.empty() && entry.Size == 0;
}

int IsMapFile(const std::string& path) {
  PLACE();
  MapLayout layout;
  return MapFileInspect(path, layout) == MAP_OK ? 1 : 0;
}
