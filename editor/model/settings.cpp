// "editor.ini": a header row, then one setting a row, its value from column 40. The reader
// goes by row number only; labels are there for people editing the file by hand.
#include "editor/model/settings.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "editor/model/file_open_checked.h"
#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

const char* const SettingsFileName = "editor.ini";
const char* const SettingsHeader =
    "Commented INI file: Program use byte positions 41++ to read on every row. Read not first row "
    "and read not first 40 characters on rows!";
constexpr int SettingsValueColumn = 40;
constexpr int SettingsRows = 22;
// The largest map "Grid Setup" can make; a size outside 1 .. this comes from a damaged file.
constexpr float MapSizeLimit = 999;
constexpr float MapSizeDefault = 100;

enum ValueKind { VALUE_F32, VALUE_U32, VALUE_I16 };

struct SettingsRow {
  const char* label;
  const char* defaultText;
  ValueKind kind;
  float* f32;  // the variable of a VALUE_F32 row
};

// Rows 2 to 22 in file order; row 8's label differs in a rewritten file.
const SettingsRow kRows[SettingsRows - 1] = {
    {"SET MAP X RESOLUTION:", "100", VALUE_F32, &MapWidth},
    {"SET MAP Y RESOLUTION:", "100", VALUE_F32, &MapHeight},
    {"SET MAP COLOR RGB32:", " 4294967295", VALUE_U32, nullptr},
    {"SET MAP VISIBILITY:", "1", VALUE_F32, &ShowGrid},
    {"SHOW COMMENTS ON MAP:", "1", VALUE_F32, &ShowComments},
    {"TIME BEFORE SHOW COMMENTS:", "2", VALUE_F32, &CommentDelay},
    {"LAYERS SETUP (0 TO 4):", "0", VALUE_I16, nullptr},
    {"MOUSE DRAW SETTING (0 or 1):", "0", VALUE_F32, &MouseMode},
    {"Walls - Height From (-2 default):", "-2", VALUE_F32, &WallHeightFrom},
    {"Walls - Height To (2 default):", "2", VALUE_F32, &WallHeightTo},
    {"Walls - Walls to 1 texture (1):", "1", VALUE_F32, &WallTextureSpan},
    {"Walls - texture effect (0 def):", "0", VALUE_F32, &WallTextureEffect},
    {"Ceiling - Height From (2 default):", "2", VALUE_F32, &CeilingHeightFrom},
    {"Ceiling - Height To (2 default):", "2", VALUE_F32, &CeilingHeightTo},
    {"Ceiling - Walls to 1 texture (1):", "1", VALUE_F32, &CeilingTextureSpan},
    {"Ceiling - texture effect (0 def):", "0", VALUE_F32, &CeilingTextureEffect},
    {"Floors - Height From (-2 default):", "-2", VALUE_F32, &FloorHeightFrom},
    {"Floors - Height To (-2 default):", "-2", VALUE_F32, &FloorHeightTo},
    {"Floors - Walls to 1 texture (1):", "1", VALUE_F32, &FloorTextureSpan},
    {"Floors - texture effect (0 def):", "0", VALUE_F32, &FloorTextureEffect},
    {"Copy/Insert function setup: (0 or 1):", "1", VALUE_F32, &CopyInsertMode},
};
const char* const kLayersRewrittenLabel = "LAYERS SETTINGS (0 - 4):";

// A number its variable cannot hold (an infinity, or beyond the float range for the rows that
// take it at float precision) would be written back as text no reader takes as a number;
// it counts as a value that is not a number at all.
double FittingNumber(const SettingsRow& row, double number) {
  if (!std::isfinite(number)) return 0;
  if (row.kind != VALUE_U32 && std::fabs(number) > FLT_MAX) return 0;
  return number;
}

void StoreValue(const SettingsRow& row, double number) {
  switch (row.kind) {
    case VALUE_F32: *row.f32 = float(number); break;
    case VALUE_U32: GridColor = to_u32(number); break;
    case VALUE_I16: LayersMode = to_i16(float(number)); break;
  }
}

std::string ValueText(const SettingsRow& row) {
  switch (row.kind) {
    case VALUE_F32: return number_text_f32(*row.f32) + " ";
    case VALUE_U32: return number_text_u32(GridColor);
    case VALUE_I16: return number_text_i16(LayersMode) + " ";
  }
  return "";
}

void StoreDefaults() {
  for (const SettingsRow& row : kRows) StoreValue(row, text_to_number(row.defaultText));
}

// A map no grid can have would leave the editor with no cells or make it reserve
// memory it cannot have.
void KeepMapSizeUsable(float& size) {
  if (!(size >= 1 && size <= MapSizeLimit)) size = MapSizeDefault;
}

bool OpenSettingsFile(FileMode mode, int number) {
  return FileOpenChecked(SettingsFileName, mode, number);
}

void ReadSettingsFile() {
  int n = file_number_next();
  bool opened = OpenSettingsFile(FILE_INPUT, n);
  // A row the file lacks (or that could not be read at all) keeps its default.
  StoreDefaults();
  for (int r = 1; r <= SettingsRows && opened && !file_eof(n); ++r) {
    std::string text = file_read_line(n);
    if (r == 1) continue;
    std::string value = string_trim(string_mid(text, SettingsValueColumn));
    const SettingsRow& row = kRows[r - 2];
    StoreValue(row, FittingNumber(row, text_to_number(value)));
  }
  file_close(n);
  KeepMapSizeUsable(MapWidth);
  KeepMapSizeUsable(MapHeight);
}

// A row as file_print and print_tab would write it: the label, blanks up to column 40, the
// value, CR LF.
std::string RowText(const char* label, const std::string& value) {
  std::string row = label;
  if (row.size() < SettingsValueColumn - 1) row.resize(SettingsValueColumn - 1, ' ');
  return row + value + "\r\n";
}

// The file is the user's own: the platform writes it whole as the user keeps it (its mode,
// owner and every name), and a write the host refuses part way (a full disk, a file size limit)
// leaves the settings as they were instead of cut rows, which would read back as other values.
void WriteSettingsFile(const std::string& text) {
  file_replace_kept(SettingsFileName, std::vector<uint8_t>(text.begin(), text.end()));
}

void CreateSettingsFile() {
  std::string text = std::string(SettingsHeader) + "\r\n";
  for (const SettingsRow& row : kRows) text += RowText(row.label, row.defaultText);
  WriteSettingsFile(text);
  StoreDefaults();
}

}  // namespace

void LoadSettings() {
  PLACE();
  if (file_exists(SettingsFileName))
    ReadSettingsFile();
  else
    CreateSettingsFile();
}

void SaveSettings() {
  PLACE();
  std::string text = std::string(SettingsHeader) + "\r\n";
  for (const SettingsRow& row : kRows) {
    const char* label = row.kind == VALUE_I16 ? kLayersRewrittenLabel : row.label;
    text += RowText(label, ValueText(row));
  }
  WriteSettingsFile(text);
}
