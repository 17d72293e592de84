// Writing map files: header and directory assembled in memory, then every section in one
// sequence of bulk writes.
#include <bit>
#include <climits>
#include <cstring>

#include "mapfile/mapfile.h"
#include "platform/platform.h"

namespace {

void PutI32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Header, name lengths, sizes and names; false when the offsets would not fit 32 bits.
bool BuildDirectory(const std::vector<MapTextureData>& textures, int32_t cell_count,
                    std::vector<uint8_t>& out) {
  int64_t names = 0, data = 0;
  for (const MapTextureData& t : textures) {
    names += static_cast<int64_t>(t.Name.size());
    data += static_cast<int64_t>(t.Bytes.size());
  }
  const int64_t n = static_cast<int64_t>(textures.size());
  if (n < 1 || n > INT32_MAX / 8) return false;
  const int64_t texture_offset = MAP_HEADER_SIZE + 8 * n + names;
  const int64_t grid_offset = texture_offset + data;
  if (grid_offset > INT32_MAX) return false;

  out.clear();
  out.insert(out.end(), MAP_SIGNATURE, MAP_SIGNATURE + 5);
  PutI32(out, static_cast<int32_t>(n));
  PutI32(out, cell_count);
  PutI32(out, static_cast<int32_t>(texture_offset));
  PutI32(out, static_cast<int32_t>(grid_offset));
  for (const MapTextureData& t : textures) PutI32(out, static_cast<int32_t>(t.Name.size()));
  for (const MapTextureData& t : textures) PutI32(out, static_cast<int32_t>(t.Bytes.size()));
  for (const MapTextureData& t : textures) out.insert(out.end(), t.Name.begin(), t.Name.end());
  return true;
}

void PutLayer(int file, const int32_t* values, size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    file_put(file, values, count * 4);
  } else {
    std::vector<uint8_t> bytes;
    bytes.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) PutI32(bytes, values[i]);
    file_put(file, bytes.data(), bytes.size());
  }
}

// The file the writer made, removed from where it was made.
void RemoveFailedFile(MapWriter& writer) {
  if (writer.Folder)
    held_remove(*writer.Folder, writer.Path);
  else if (file_exists(writer.Path))
    file_delete(writer.Path);
}

// After a step: once an error has been reported the file is given up, so that the one
// failure is the only box the user has to answer. Nothing is left pending in it (a failed
// write drops what it held), so closing it reports nothing more.
bool StepDone(MapWriter& writer, bool opened = true) {
  if (writer.Failed) return false;
  if (error_log().size() == writer.ErrorsBefore) return true;
  writer.Failed = true;
  if (opened) file_close(writer.File);
  RemoveFailedFile(writer);
  return false;
}

}  // namespace

bool MapFileWriteBegin(MapWriter& writer, const std::string& path,
                       const std::vector<MapTextureData>& textures, int32_t cell_count,
                       int32_t w, int32_t h, bool replace, HeldFolder* folder) {
  writer = MapWriter{};
  writer.Folder = folder;
  std::vector<uint8_t> head;
  if (w < 0 || h < 0 || !BuildDirectory(textures, cell_count, head)) return false;
  writer.Path = path;
  writer.ErrorsBefore = error_log().size();
  writer.Expected = static_cast<int64_t>(head.size()) + 8 +
                    12 * static_cast<int64_t>(w) * static_cast<int64_t>(h);
  writer.File = file_number_next();
  // A file of its own, never one that stood there: what did is the user's, or a link.
  const NewFile made = folder ? held_file_create_new(*folder, path, writer.File, replace)
                              : file_create_new(path, writer.File, replace);
  if (made != NEW_FILE_MADE) {
    writer.Failed = true;
    writer.InUse = made == NEW_FILE_IN_USE;
    return false;
  }
  file_put(writer.File, head.data(), head.size());
  for (const MapTextureData& t : textures) {
    writer.Expected += static_cast<int64_t>(t.Bytes.size());
    if (!t.Bytes.empty()) file_put(writer.File, t.Bytes.data(), t.Bytes.size());
    if (!StepDone(writer)) return false;
  }
  std::vector<uint8_t> size;
  PutI32(size, w);
  PutI32(size, h);
  file_put(writer.File, size.data(), size.size());
  return StepDone(writer);
}

bool MapFileWriteCells(MapWriter& writer, const int32_t* values, size_t count) {
  if (writer.Failed) return false;
  if (count) PutLayer(writer.File, values, count);
  return StepDone(writer);
}

bool MapFileWriteEnd(MapWriter& writer) {
  if (writer.Failed) return false;
  const bool complete = file_length(writer.File) == writer.Expected;
  if (!StepDone(writer)) return false;
  file_close(writer.File);
  if (!StepDone(writer, false)) return false;
  if (complete) return true;
  writer.Failed = true;
  RemoveFailedFile(writer);
  return false;
}

bool MapFileWrite(const std::string& path, const std::vector<MapTextureData>& textures,
                  int32_t cell_count, int32_t w, int32_t h, const int32_t* wall,
                  const int32_t* floor, const int32_t* ceiling) {
  MapWriter writer;
  if (!MapFileWriteBegin(writer, path, textures, cell_count, w, h, true)) return false;
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (const int32_t* layer : {wall, floor, ceiling})
    if (!MapFileWriteCells(writer, layer, cells)) return false;
  return MapFileWriteEnd(writer);
}
