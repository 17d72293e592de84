// The viewer: its world, the per-pass visible set and camera, the map reader and the
// main loop. Module-level state shared by the viewer's files lives here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// ---------------------------------------------------------------- world model
struct CellRecord {
  float X, Y, Z;
  int32_t FirstVertex, LastVertex;
  float Radius;
};

struct VertexRecord {
  float X, Y, Z;
  float YawAngle, PitchAngle, RollAngle;
  float YawRadius, PitchRadius, RollRadius;
  float ViewX, ViewY, YawZ, ViewZ;
  int32_t Image;
  float TextureScale;
};

// Half the diagonal of a unit square, as every built cell stores it.
constexpr float CellRadius = 0.70710677f;

extern Array1<CellRecord> CellTable;
extern Array1<VertexRecord> VertexTable;
extern Grid2<int32_t> WallFlagGrid;

float WallNeighbourCode(const Grid2<int32_t>& Grid, int32_t Column, int32_t Row);
// How many vertices BuildWallCell appends for a wall of this neighbour code (0 for code 8).
int WallVertexCount(float Code);
void BuildWallCell(float Column, float Row, int32_t Texture, float Code);
void BuildFloorCell(float Column, float Row, int32_t Texture);
void BuildCeilingCell(float Column, float Row, int32_t Texture);
// First and Last are whole table indices: beyond 2^24 a float could not name every vertex.
void SetVertexTexture(float Texture, int32_t First, int32_t Last, float Scale);
// Appends one vertex at the end of VertexTable (the transform fields 0).
void AppendVertex(float X, float Y, float Z);

// ---------------------------------------------------------------- map reader
extern const char* const ViewerTextureFolder;  // "SWAPP"
extern float MapColumns, MapRows;

// The map at Path read into the world. Where there is no map, one box naming Path says why
// ("File not found" for no file at the name, the open's cause for one that will not open,
// "Unsupported MAP format." for a file that is no map); Yes leaves the world empty.
void LoadWorld(const std::string& Path);
// The same for a map found at Path a moment ago: opened for reading only, so that a map gone
// since (or a link left leading nowhere) costs the open's one box and nothing is made in its
// place; a map that cannot be opened is not read on.
void LoadWorldFound(const std::string& Path);
int32_t LoadTexture(const std::string& Path);
// The hardware image of an image file, or 0 (reported once) when the file will not load.
// KeyLight first makes its light pixels (red, green and blue all from 200) transparent.
int32_t LoadHardwareTexture(const std::string& Path, bool KeyLight);
// The same for the bytes of a picture file already in hand, as a texture written into the
// scratch folder is loaded: its file is never opened again by name. It is kept no larger than
// the screen shows (halved until its sides are within the smallest power of two that covers the
// screen's longer side, and within the display's largest texture), and smaller still, down to
// SmallestTextureSide, where the image budget has no room for it; what still finds none is
// reported as 7 "Out of memory".
int32_t LoadTextureBytes(const std::vector<uint8_t>& Bytes);
constexpr int SmallestTextureSide = 64;

// ---------------------------------------------------------------- visible set and camera
extern float EyeX, EyeY, EyeZ, PosX, PosZ, Yaw, Pitch, Roll;
extern Array1<VertexRecord> VisibleSet;

float PolarAngle(float CentreA, float CentreB, float PointA, float PointB, float Radius);
void BuildVisibleSet();
void MeasureVisibleSet();
void TurnVisibleSet();
// The four tests that take a cell into the visible set, about the present eye and yaw.
bool CellIsVisible(const CellRecord& cell);

// The index of CellTable by position, so a pass looks only at the cells that can pass the
// distance test. Rebuilt whenever CellTable's size differs from the one it was built for.
void BuildCellIndex();
// Appends to `out` the CellTable indices (ascending, entry 0 never) whose centres lie
// within the weighted distance bound of (eye_x, eye_z), plus a thin margin.
void CellIndexCandidates(float eye_x, float eye_z, std::vector<int32_t>& out);

// ---------------------------------------------------------------- main loop
extern std::string DefaultMapPath;
extern float OldPosX, OldPosZ, LookAheadX, LookAheadZ, ProbeColumn, ProbeRow;
extern int16_t PointerHomeX, PointerHomeY;

[[noreturn]] void ViewerMain();
float MouseStepX();
float MouseStepY();
Handle MakeMarkerImage();

// The steps of ViewerMain, each one concern.
void ViewerStartUp();
void ViewerPass(bool first);
// What a pass's picture is seen from.
struct CameraState {
  float EyeX, EyeY, EyeZ, PosX, PosZ, Yaw, Pitch, Roll;
};
CameraState CameraNow();
// The same only when every value is, bit for bit (a NaN is the same as itself).
bool SameCamera(const CameraState& a, const CameraState& b);
// One pass, then the rest that follows a pass which left the camera as it found it.
void ViewerStep(bool first);
std::string MapPathFromCommandLine(const std::string& line);
void ApplyTypedKey(const std::string& key);
void CollisionTest();
void DrawVisibleSet();

// ---------------------------------------------------------------- wall segments and spares
struct WallSegment {
  int32_t StartX, StartZ, EndX, EndZ, StartCell, EndCell;
};
extern Array1<WallSegment> SegmentTable;

void BuildWallSegments(Array1<WallSegment>& Segments);

int32_t LoadTextureWithKey(const std::string& Path);
float IsCellNear(float Cell);
float WrapValue(float& Low, float& High, float& Value);
void DumpCells();
float FalloffAt(float X1, float Y1, float X2, float Y2, float R);
float SegmentDistance(int32_t Segment);
void RotateCellXY(int32_t Cell, float Angle);
void RotateCellXZ(int32_t Cell, float Angle);
void RotateCellYZ(int32_t Cell, float Angle);
void BuildBox(float X1, float Y1, float Z1, float X2, float Y2, float Z2);

// Empties every table and puts the camera and loop state back to their start-up values
// (the program does this once; tests between cases).
void ViewerReset();
