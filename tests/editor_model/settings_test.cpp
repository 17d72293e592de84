// "editor.ini": created with the defaults, read back by row and column, rewritten by the
// settings dialogs; damaged files never leave the editor without a usable map size.
#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "editor_model/open_refused.h"
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "editor/model/model.h"
#include "editor/model/settings.h"
#include "platform/headless/control.h"
#include "platform/platform.h"

namespace {

const char* const kHeader =
    "Commented INI file: Program use byte positions 41++ to read on every row. Read not first row "
    "and read not first 40 characters on rows!";

struct Row {
  const char* label;
  const char* created;    // value text of a created file
  const char* rewritten;  // value text SaveSettings writes for the defaults
};
const Row kRows[21] = {
    {"SET MAP X RESOLUTION:", "100", " 100 "},
    {"SET MAP Y RESOLUTION:", "100", " 100 "},
    {"SET MAP COLOR RGB32:", " 4294967295", " 4294967295"},
    {"SET MAP VISIBILITY:", "1", " 1 "},
    {"SHOW COMMENTS ON MAP:", "1", " 1 "},
    {"TIME BEFORE SHOW COMMENTS:", "2", " 2 "},
    {"LAYERS SETUP (0 TO 4):", "0", " 0 "},
    {"MOUSE DRAW SETTING (0 or 1):", "0", " 0 "},
    {"Walls - Height From (-2 default):", "-2", "-2 "},
    {"Walls - Height To (2 default):", "2", " 2 "},
    {"Walls - Walls to 1 texture (1):", "1", " 1 "},
    {"Walls - texture effect (0 def):", "0", " 0 "},
    {"Ceiling - Height From (2 default):", "2", " 2 "},
    {"Ceiling - Height To (2 default):", "2", " 2 "},
    {"Ceiling - Walls to 1 texture (1):", "1", " 1 "},
    {"Ceiling - texture effect (0 def):", "0", " 0 "},
    {"Floors - Height From (-2 default):", "-2", "-2 "},
    {"Floors - Height To (-2 default):", "-2", "-2 "},
    {"Floors - Walls to 1 texture (1):", "1", " 1 "},
    {"Floors - texture effect (0 def):", "0", " 0 "},
    {"Copy/Insert function setup: (0 or 1):", "1", " 1 "},
};

// Label from column 1, the value from column 40.
std::string IniRow(const std::string& label, const std::string& value) {
  std::string row = label;
  row.resize(39, ' ');
  return row + value + "\r\n";
}

// A whole file from a value text per row (rows 2..22); rows not given take `fill`.
std::string IniFile(const std::map<int, std::string>& values, const std::string& fill = "7") {
  std::string text = std::string(kHeader) + "\r\n";
  for (int r = 2; r <= 22; ++r) {
    auto it = values.find(r);
    text += IniRow(kRows[r - 2].label, it == values.end() ? fill : it->second);
  }
  return text;
}

struct Values {
  float MapWidth, MapHeight;
  uint32_t GridColor;
  float ShowGrid, ShowComments, CommentDelay;
  int16_t LayersMode;
  float MouseMode, WallHeightFrom, WallHeightTo, WallTextureSpan, WallTextureEffect,
      CeilingHeightFrom, CeilingHeightTo, CeilingTextureSpan, CeilingTextureEffect,
      FloorHeightFrom, FloorHeightTo, FloorTextureSpan, FloorTextureEffect, CopyInsertMode;
};
const Values kDefaults = {100, 100, 0xFFFFFFFFu, 1, 1, 2, 0, 0, -2, 2, 1, 0, 2, 2, 1, 0, -2, -2, 1, 0, 1};

Values Current() {
  return {MapWidth,        MapHeight,        GridColor,          ShowGrid,
          ShowComments,    CommentDelay,     LayersMode,         MouseMode,
          WallHeightFrom,  WallHeightTo,     WallTextureSpan,    WallTextureEffect,
          CeilingHeightFrom, CeilingHeightTo, CeilingTextureSpan, CeilingTextureEffect,
          FloorHeightFrom, FloorHeightTo,    FloorTextureSpan,   FloorTextureEffect,
          CopyInsertMode};
}

void ExpectValues(const Values& want) {
  Values got = Current();
  EXPECT_EQ(got.MapWidth, want.MapWidth);
  EXPECT_EQ(got.MapHeight, want.MapHeight);
  EXPECT_EQ(got.GridColor, want.GridColor);
  EXPECT_EQ(got.ShowGrid, want.ShowGrid);
  EXPECT_EQ(got.ShowComments, want.ShowComments);
  EXPECT_EQ(got.CommentDelay, want.CommentDelay);
  EXPECT_EQ(got.LayersMode, want.LayersMode);
  EXPECT_EQ(got.MouseMode, want.MouseMode);
  EXPECT_EQ(got.WallHeightFrom, want.WallHeightFrom);
  EXPECT_EQ(got.WallHeightTo, want.WallHeightTo);
  EXPECT_EQ(got.WallTextureSpan, want.WallTextureSpan);
  EXPECT_EQ(got.WallTextureEffect, want.WallTextureEffect);
  EXPECT_EQ(got.CeilingHeightFrom, want.CeilingHeightFrom);
  EXPECT_EQ(got.CeilingHeightTo, want.CeilingHeightTo);
  EXPECT_EQ(got.CeilingTextureSpan, want.CeilingTextureSpan);
  EXPECT_EQ(got.CeilingTextureEffect, want.CeilingTextureEffect);
  EXPECT_EQ(got.FloorHeightFrom, want.FloorHeightFrom);
  EXPECT_EQ(got.FloorHeightTo, want.FloorHeightTo);
  EXPECT_EQ(got.FloorTextureSpan, want.FloorTextureSpan);
  EXPECT_EQ(got.FloorTextureEffect, want.FloorTextureEffect);
  EXPECT_EQ(got.CopyInsertMode, want.CopyInsertMode);
}

// Every setting to a value none of the defaults or fixtures uses.
void ScrambleSettings() {
  MapWidth = MapHeight = ShowGrid = ShowComments = CommentDelay = MouseMode = -77;
  WallHeightFrom = WallHeightTo = WallTextureSpan = WallTextureEffect = -77;
  CeilingHeightFrom = CeilingHeightTo = CeilingTextureSpan = CeilingTextureEffect = -77;
  FloorHeightFrom = FloorHeightTo = FloorTextureSpan = FloorTextureEffect = CopyInsertMode = -77;
  GridColor = 12345;
  LayersMode = -77;
}

class Settings : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    ScrambleSettings();
  }
  void TearDown() override {
    // No file may stay open between the calls.
    EXPECT_EQ(file_number_next(), 1);
    TempFolder::TearDown();
  }
  static void Write(const std::string& bytes) { write_file("editor.ini", bytes); }
  static std::string Read() { return read_file("editor.ini"); }
};

std::string CreatedFile() {
  std::string text = std::string(kHeader) + "\r\n";
  for (const Row& r : kRows) text += IniRow(r.label, r.created);
  return text;
}

std::string RewrittenDefaults() {
  std::string text = std::string(kHeader) + "\r\n";
  for (const Row& r : kRows) {
    std::string label = r.label;
    if (label == "LAYERS SETUP (0 TO 4):") label = "LAYERS SETTINGS (0 - 4):";
    text += IniRow(label, r.rewritten);
  }
  return text;
}

TEST_F(Settings, MissingFileIsCreatedWithTheDefaults) {
  LoadSettings();
  EXPECT_EQ(Read(), CreatedFile());
  ExpectValues(kDefaults);
  EXPECT_TRUE(error_log().empty());
  // Spot checks of the layout the format promises.
  std::string file = Read();
  EXPECT_EQ(file.find("SET MAP X RESOLUTION:" + std::string(18, ' ') + "100\r\n"),
            file.find("SET MAP X RESOLUTION:"));
  EXPECT_NE(file.find("SET MAP COLOR RGB32:" + std::string(20, ' ') + "4294967295\r\n"),
            std::string::npos);
}

TEST_F(Settings, CreatedFileReadsBackToTheDefaults) {
  LoadSettings();
  ScrambleSettings();
  LoadSettings();
  ExpectValues(kDefaults);
  EXPECT_EQ(Read(), CreatedFile());  // reading leaves the file alone
}

TEST_F(Settings, SaveWithoutChangesRewritesLabelsAndValueTexts) {
  LoadSettings();
  SaveSettings();
  EXPECT_EQ(Read(), RewrittenDefaults());
  ScrambleSettings();
  LoadSettings();
  ExpectValues(kDefaults);
}

TEST_F(Settings, SaveWritesChangedValuesThatReadBackUnchanged) {
  LoadSettings();
  MapWidth = 250;
  MapHeight = 10;
  GridColor = 0x80FF0000u;
  ShowGrid = 0;
  CommentDelay = 0.5f;
  LayersMode = -3;
  WallHeightFrom = -1.25f;
  CeilingTextureEffect = 1234567;
  FloorHeightTo = 1e-8f;
  CopyInsertMode = 0;
  Values want = Current();
  SaveSettings();
  std::string file = Read();
  EXPECT_NE(file.find(IniRow("SET MAP X RESOLUTION:", " 250 ")), std::string::npos);
  EXPECT_NE(file.find(IniRow("SET MAP COLOR RGB32:", " 2164195328")), std::string::npos);
  EXPECT_NE(file.find(IniRow("TIME BEFORE SHOW COMMENTS:", " .5 ")), std::string::npos);
  EXPECT_NE(file.find(IniRow("LAYERS SETTINGS (0 - 4):", "-3 ")), std::string::npos);
  EXPECT_NE(file.find(IniRow("Walls - Height From (-2 default):", "-1.25 ")), std::string::npos);
  EXPECT_NE(file.find(IniRow("Floors - Height To (-2 default):", " 1E-08 ")), std::string::npos);
  ScrambleSettings();
  LoadSettings();
  ExpectValues(want);
}

TEST_F(Settings, RowsMissingFromTheFileTakeTheirDefaults) {
  struct Case {
    const char* name;
    std::string file;
  };
  std::string tenRows = std::string(kHeader) + "\r\n";
  for (int r = 2; r <= 10; ++r) tenRows += IniRow("x", "5");
  const Case cases[] = {
      {"empty file", ""},
      {"header only", std::string(kHeader) + "\r\n"},
      {"ten rows", tenRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    ScrambleSettings();
    LoadSettings();
    Values want = kDefaults;
    if (std::string(c.name) == "ten rows") {
      want.MapWidth = want.MapHeight = 5;
      want.GridColor = 5;
      want.ShowGrid = want.ShowComments = want.CommentDelay = 5;
      want.LayersMode = 5;
      want.MouseMode = want.WallHeightFrom = 5;
    }
    ExpectValues(want);
    EXPECT_EQ(Read(), c.file);  // a file that exists is never rewritten by reading
  }
}

TEST_F(Settings, ValueTextsFollowTheNumberReadingRules) {
  struct Case {
    std::string text;  // from column 40 of row 11 (WallHeightTo)
    float value;
  };
  const Case cases[] = {
      {"1 0 0", 100},    {"12abc", 12},   {"abc", 0},      {"", 0},          {"   -4.5   ", -4.5f},
      {"&HFF", 255},     {"1E3", 1000},   {"2.5D1", 25},   {"\t3", 3},       {" 100 ", 100},
      {"+7", 7},         {".25", 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value text \"" + c.text + "\"");
    Write(IniFile({{11, c.text}}));
    LoadSettings();
    EXPECT_EQ(WallHeightTo, c.value);
  }
}

TEST_F(Settings, OnlyTheRowNumberAndColumn40Count) {
  // Labels edited, a value moved two columns left (its first two characters are lost)
  // and one moved right (read unchanged).
  std::string file = "anything\r\n";
  for (int r = 2; r <= 22; ++r) {
    if (r == 10) {
      file += std::string(37, ' ') + "98765\r\n";
    } else if (r == 12) {
      file += std::string(44, ' ') + "4\r\n";
    } else {
      file += IniRow("edited label " + std::to_string(r), "6");
    }
  }
  file += IniRow("row 23", "99") + IniRow("row 24", "99");  // rows after 22 are ignored
  Write(file);
  LoadSettings();
  EXPECT_EQ(WallHeightFrom, 765);
  EXPECT_EQ(WallTextureSpan, 4);
  EXPECT_EQ(CopyInsertMode, 6);
  EXPECT_EQ(MapWidth, 6);
  EXPECT_EQ(LayersMode, 6);
}

TEST_F(Settings, LineEndsOfEveryKindReadAlike) {
  for (const char* end : {"\n", "\r"}) {
    std::string file = IniFile({{2, "321"}, {22, "0"}});
    std::string converted;
    for (size_t i = 0; i < file.size(); ++i) {
      if (file.compare(i, 2, "\r\n") == 0) {
        converted += end;
        ++i;
      } else {
        converted += file[i];
      }
    }
    Write(converted);
    ScrambleSettings();
    LoadSettings();
    EXPECT_EQ(MapWidth, 321);
    EXPECT_EQ(CopyInsertMode, 0);
    EXPECT_EQ(FloorTextureEffect, 7);
  }
}

TEST_F(Settings, ColourAndLayersModeAreRoundedAndCutToTheirWidth) {
  struct Case {
    const char* colour;
    uint32_t gridColor;
    const char* layers;
    int16_t layersMode;
  };
  const Case cases[] = {
      {"-1", 0xFFFFFFFFu, "2.5", 2},
      {"4294967296", 0, "3.5", 4},
      {" 4294967295", 0xFFFFFFFFu, "70000", 4464},
      {"16.5", 16, "-1.5", -2},
      {"&HFF00FF00", 0xFF00FF00u, "32768", -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " / " + c.layers);
    Write(IniFile({{4, c.colour}, {8, c.layers}}));
    LoadSettings();
    EXPECT_EQ(GridColor, c.gridColor);
    EXPECT_EQ(LayersMode, c.layersMode);
  }
}

TEST_F(Settings, MapSizesNoGridCanHaveTakeTheDefault) {
  struct Case {
    const char* text;
    float size;
  };
  const Case cases[] = {
      {"0", 100},   {"-5", 100},  {"0.5", 100}, {"1000", 100}, {"1E30", 100}, {"abc", 100},
      {"", 100},    {"1", 1},     {"999", 999}, {"10", 10},    {"37.5", 37.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("size text \"") + c.text + "\"");
    Write(IniFile({{2, c.text}, {3, c.text}}));
    LoadSettings();
    EXPECT_EQ(MapWidth, c.size);
    EXPECT_EQ(MapHeight, c.size);
    // Other settings are taken as they stand, whatever their range.
    EXPECT_EQ(ShowGrid, 7);
  }
}

TEST_F(Settings, OtherValuesOutsideTheDialogRangesAreKept) {
  Write(IniFile({{8, "99"}, {5, "-3"}, {7, "1E20"}}));
  LoadSettings();
  EXPECT_EQ(LayersMode, 99);
  EXPECT_EQ(ShowGrid, -3);
  EXPECT_EQ(CommentDelay, 1e20f);
}

// A number no variable can hold would be written back as "Inf", which reads as 0 at the next
// start; it reads as a text holding no number does, and survives a save unchanged.
TEST_F(Settings, NumbersTheirVariablesCannotHoldReadAsNoNumber) {
  struct Case {
    std::string text;
    float value;  // WallHeightTo, a float row
    int16_t layersMode;
  };
  const std::string hugeHex = "&H" + std::string(300, 'F');  // past the double range
  const Case cases[] = {
      {"1e39", 0, 0},
      {"-1E39", 0, 0},
      {"1e400", 0, 0},
      {"-1D999", 0, 0},
      {hugeHex, 0, 0},
      {"3.4e38", 3.4e38f, 0},  // the largest floats still fit
      {"-3.402823E+38", -3.402823e38f, 0},
      {"1e-50", 0, 0},  // too small is just zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value text \"" + c.text + "\"");
    Write(IniFile({{2, c.text}, {4, c.text}, {8, c.text}, {11, c.text}}));
    ScrambleSettings();
    LoadSettings();
    EXPECT_EQ(WallHeightTo, c.value);
    EXPECT_EQ(MapWidth, 100);
    EXPECT_EQ(LayersMode, c.layersMode);
    EXPECT_EQ(GridColor, 0u);  // every one of these wraps to 0 or is no number
    Values loaded = Current();
    SaveSettings();
    EXPECT_EQ(Read().find("Inf"), std::string::npos);
    ScrambleSettings();
    LoadSettings();
    ExpectValues(loaded);
  }
}

// A write the host refuses part way (the file size limit stands in for a full disk) is one
// report; the file keeps its rows, or stays missing, instead of ending in a cut row that would
// read back as another value.
TEST_F(Settings, AWriteRefusedPartWayLeavesTheFileAsItWas) {
  Write(IniFile({{2, "321"}}));
  LoadSettings();
  MapWidth = 55;
  FileSizeLimit limit = LimitFileSize(300);
  SaveSettings();
  EndFileSizeLimit(limit);
  EXPECT_EQ(error_log().size(), 1u);
  EXPECT_EQ(Read(), IniFile({{2, "321"}}));
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"editor.ini"});
  error_log_clear();
  SaveSettings();  // written whole once the host takes it
  EXPECT_TRUE(error_log().empty());
  LoadSettings();
  EXPECT_EQ(MapWidth, 55);

  std::filesystem::remove("editor.ini");
  error_log_clear();
  ScrambleSettings();
  limit = LimitFileSize(300);
  LoadSettings();
  EndFileSizeLimit(limit);
  EXPECT_EQ(error_log().size(), 1u);
  ExpectValues(kDefaults);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{});
}

// A link the user put under the name is theirs: the file it leads to is rewritten, the link
// stays; a file of the temporary name is the user's too and is left alone.
TEST_F(Settings, TheUsersLinkAndTemporaryNameAreKept) {
  std::filesystem::create_directory("elsewhere");
  write_file("elsewhere/mine.ini", IniFile({{2, "321"}}));
  std::filesystem::create_symlink("elsewhere/mine.ini", "editor.ini");
  write_file("editor.ini.part", "the user's");
  LoadSettings();
  MapWidth = 55;
  SaveSettings();
  EXPECT_TRUE(error_log().empty());
  EXPECT_TRUE(std::filesystem::is_symlink("editor.ini"));
  EXPECT_EQ(read_file("editor.ini.part"), "the user's");
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"editor.ini", "editor.ini.part", "elsewhere"}));
  ScrambleSettings();
  LoadSettings();
  EXPECT_EQ(MapWidth, 55);
}

TEST_F(Settings, AFolderInTheWayIsReportedOnceAndTheDefaultsStillApply) {
  std::filesystem::create_directory("editor.ini");
  LoadSettings();
  ExpectValues(kDefaults);
  EXPECT_EQ(error_log().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory("editor.ini"));

  error_log_clear();
  MapWidth = 55;
  SaveSettings();
  EXPECT_EQ(error_log().size(), 1u);
  EXPECT_EQ(MapWidth, 55);
}

TEST_F(Settings, AFileThatCannotBeOpenedIsReportedOnceAndLeftAlone) {
  Write(IniFile({{2, "321"}}));
  {
    OpensRefused refused;
    LoadSettings();
    EXPECT_EQ(error_log().size(), 1u);
    // No row could be read, so every row counts as missing.
    ExpectValues(kDefaults);

    error_log_clear();
    MapWidth = 55;
    SaveSettings();
    EXPECT_EQ(error_log().size(), 1u);
  }
  EXPECT_EQ(MapWidth, 55);
  EXPECT_EQ(Read(), IniFile({{2, "321"}}));
}

}  // namespace
