// A small picture of a map file for the file picker: 5 pixels a cell and three text lines.
#include "mapfile/mapfile.h"
#include "platform/platform.h"

namespace {

constexpr Color kWallColor = 0xFFFFFFFF;
constexpr Color kFloorColor = 0xFFFFFF00;
constexpr Color kCeilingColor = 0x32FF0000;
constexpr Color kTextColor = 0xFF64FFFF;
// The picture's side limit: far beyond any map the editor makes, and it keeps a hostile grid
// size from asking for an image of gigabytes.
constexpr int64_t kMaxSide = 16384;

void FillCell(int64_t k, int32_t w, Color color) {
  double i = static_cast<double>(k % w), j = static_cast<double>(k / w);
  box_fill(5 * i, 5 * j, 5 * i + 5, 5 * j + 5, color);
}

void DrawLayers(int file, const MapLayout& m) {
  std::vector<int32_t> values;
  MapFileReadLayer(file, m, LAYER_WALL, values);
  std::vector<uint8_t> wall;
  storage_size(wall, values.size(), false);
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k] >= 0) {
      wall[k] = 1;
      FillCell(static_cast<int64_t>(k), m.GridWidth, kWallColor);
    }
  MapFileReadLayer(file, m, LAYER_FLOOR, values);
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k] >= 0 && !wall[k]) FillCell(static_cast<int64_t>(k), m.GridWidth, kFloorColor);
  MapFileReadLayer(file, m, LAYER_CEILING, values);
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k] >= 0) FillCell(static_cast<int64_t>(k), m.GridWidth, kCeilingColor);
}

std::string LengthText(int64_t length) {
  if (length <= INT32_MAX) return number_text_i32(static_cast<int32_t>(length));
  return number_text_f64(static_cast<double>(length));
}

void DrawText(const MapLayout& m) {
  const double y = 5.0 * m.GridHeight;
  print_mode_set(2);
  color_set_foreground(kTextColor);
  text_print_at(10, y + 5, "Map contains" + number_text_i32(m.Header.TextureCount) + " textures.");
  text_print_at(10, y + 25, "Map use" + number_text_i32(m.Header.CellCount) + " objects.");
  text_print_at(10, y + 45, "MAP size:" + LengthText(m.FileLength) + " bytes.");
}

}  // namespace

int32_t MapPreview(const std::string& path) {
  PLACE();
  MapLayout m;
  const int file = MapFileOpenChecked(path, m);
  if (file == 0) return 0;
  const int64_t width = 5 * int64_t(m.GridWidth), height = 5 * int64_t(m.GridHeight) + 70;
  if (width > kMaxSide || height > kMaxSide) {
    file_close(file);
    return 0;
  }
  Handle picture = image_new(static_cast<int>(width), static_cast<int>(height), IMAGE_32);
  if (picture >= -1) {
    file_close(file);
    return 0;
  }
  Handle previous = dest_get();
  dest_set(picture);  // a new image is transparent black already
  DrawLayers(file, m);
  DrawText(m);
  dest_set(previous);
  file_close(file);
  return picture;
}
