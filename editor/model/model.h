// The editor's shared map model: every module-level variable that the map files, the shell
// and the canvas read and write directly. Start-up values are set by ModelClear (everything
// zero) and ModelInit (grids, texture list, toolbar table, palette window), with LoadSettings
// filling the settings between the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct HeightRecord {
  float HeightFrom = 0;
  float HeightTo = 0;
  int8_t TextureSpan = 0;
  int8_t TextureEffect = 0;
};

struct TextureEntry {
  // Below -1 a loaded image, 0 an empty slot, 1 and up a texture that did not load: each its
  // own number, so that its cells stay its own (never an image, exact in a float).
  int32_t Handle = 0;
  std::string FilePath;  // path of the image file; empty for an empty slot
};

struct ToolButton {
  uint8_t Active = 0;           // 1 while latched
  uint8_t Flag2 = 0;
  std::string Caption;          // always 14 characters, blank padded
  int16_t X = 0, Y = 0;         // top-left corner of the 52 by 33 button
  int32_t ImageHover = 0;
  int32_t ImageNormal = 0;
};

// Left column, top row, right column, bottom row; 32-bit, as wide maps have more columns
// than 16 bits count.
struct CopyRectangle {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// ---- texture grids and companion grids: columns 0 .. MapWidth, rows 0 .. MapHeight
inline Grid2<int32_t> WallGrid;
inline Grid2<int32_t> CeilingGrid;
inline Grid2<int32_t> FloorGrid;
inline Grid2<int32_t> ObjectGrid;
inline Grid2<int32_t> CellKindGrid;
inline Grid2<int32_t> SoundGrid;
inline Grid2<HeightRecord> WallHeightGrid;
inline Grid2<HeightRecord> CeilingHeightGrid;
inline Grid2<HeightRecord> FloorHeightGrid;

inline Array1<TextureEntry> TextureList;

// A texture of the loaded map that the load could not write into "TEXTURES" (a full disk, no
// folder to be had): the name and bytes the map gave it, under its TextureList entry's Handle
// (its image where the bytes decode, else its number), for Save to embed as they came. No
// texture whose file was written keeps its bytes here.
struct HeldTexture {
  int32_t Handle = 0;
  std::string Name;
  std::vector<uint8_t> Bytes;
};
// Made by each load in the order of their handles; emptied with the texture list it belongs
// to, and each let go with its entry by Delete Texture.
inline std::vector<HeldTexture> HeldTextures;

// ---- toolbar and icons
constexpr int BtnOk = 0, BtnDrawFloor = 10, BtnDrawCeiling = 11, BtnDrawWall = 12, BtnYes = 15,
              BtnNo = 16;
inline Array1<ToolButton> ToolButtons;  // 0 .. 16
inline Array1<int32_t> Icons;           // 0 .. 12

inline CopyRectangle CopyRect;

// ---- settings ("editor.ini" rows 2 to 22, in row order)
inline float MapWidth = 0;
inline float MapHeight = 0;
inline uint32_t GridColor = 0;
inline float ShowGrid = 0;
inline float ShowComments = 0;
inline float CommentDelay = 0;
inline int16_t LayersMode = 0;
inline float MouseMode = 0;
inline float WallHeightFrom = 0;
inline float WallHeightTo = 0;
inline float WallTextureSpan = 0;
inline float WallTextureEffect = 0;
inline float CeilingHeightFrom = 0;
inline float CeilingHeightTo = 0;
inline float CeilingTextureSpan = 0;
inline float CeilingTextureEffect = 0;
inline float FloorHeightFrom = 0;
inline float FloorHeightTo = 0;
inline float FloorTextureSpan = 0;
inline float FloorTextureEffect = 0;
inline float CopyInsertMode = 0;

// ---- view, palette and current texture
inline float ViewLeft = 0;
inline float ViewTop = 0;
inline float ViewRight = 0;
inline float ViewBottom = 0;
inline int16_t PaletteFirst = 0;
inline int16_t PaletteLast = 0;
inline int16_t PaletteSelected = 0;
inline float CurrentTexture = 0;  // image handle of the chosen texture, 0 for none

// ---- mouse, scrolling, comments and the space bar
inline float LastMouseTime = 0;
// mouse_taken_count when the comment box last looked: events any loop took since count as
// activity.
inline long MouseEventsNoted = 0;
inline float ScrollAnchorX = 0;
inline float ScrollAnchorY = 0;
inline int32_t SpaceKey = 0;
inline int32_t SpaceHeld = 0;

// ---- toolbar and dialog state
inline std::string NewTextureFile;
inline float NewTextureHandle = 0;
inline uint8_t DialogMode = 0;  // 0 toolbar buttons 1-14, 2 button 0 alone, else 15 and 16
inline float ButtonFont = 0;
// How many modal loops that own the input (the document dialog, the file picker) are open:
// while above 0 the map screen is still drawn under them but takes no input, so a click
// belongs to the one loop that is open.
inline int ModalLoopsOpen = 0;

constexpr int FramePage = 10;  // display page holding the last finished frame

// Every variable above back to its zero value: numbers 0, texts empty, the grids and the
// texture list existing with no cells, the toolbar and icon tables present and all zero.
void ModelClear();
// The start-up values that follow the settings: every grid sized to columns 0 .. MapWidth and
// rows 0 .. MapHeight (rounded half-even) and zeroed, one empty texture entry, LastMouseTime
// from the timer, the toolbar table with "Draw Wall" latched, palette window 0 .. 6.
void ModelInit();
// Fills the 17 toolbar entries with their captions, positions and flags (faces left as they are).
void FillToolButtons();

// The active layer from the latched draw button: 1 wall, 2 ceiling, 3 floor (the last test
// that holds wins: floor over ceiling over wall), 0 when none is latched.
int ActiveLayer();

// The cell-kind code of the cell at column x, row y (each rounded half-even): 0 none, 1 wall,
// 2 floor, 3 ceiling, 12, 13, 23 and 123 for the combinations. A layer counts as present when
// its value is not 0. A cell outside the grids raises error 9.
float CellKind(float x, float y);
// The same code from the three layer values of one cell: the digits of the layers present,
// wall (1), floor (2), ceiling (3), in that order. Free of branches, so that loops over
// whole rows of cells run straight through.
inline int32_t CellKindCode(int32_t wall, int32_t floor, int32_t ceiling) {
  int32_t code = wall != 0;
  code += -static_cast<int32_t>(floor != 0) & (9 * code + 2);    // code * 10 + 2 with a floor
  code += -static_cast<int32_t>(ceiling != 0) & (9 * code + 3);  // code * 10 + 3 with a ceiling
  return code;
}
