// The viewer's world: wall, floor and ceiling cells become quads of VertexTable, each cell
// a record of CellTable. Built once when the map is read, only read afterwards.
#include "viewer/viewer.h"

Array1<CellRecord> CellTable;
Array1<VertexRecord> VertexTable;
Grid2<int32_t> WallFlagGrid;

namespace {

// Which faces a wall cell gets: the face planes, named by the direction they face.
enum Face { FacePlusZ, FaceMinusZ, FacePlusX, FaceMinusX };

struct FaceList {
  int count;
  Face faces[4];
};

FaceList FacesOfCode(int code) {
  switch (code) {
    case 2: return {3, {FacePlusZ, FaceMinusZ, FacePlusX}};
    case 3: return {3, {FacePlusX, FaceMinusX, FacePlusZ}};
    case 4: return {3, {FacePlusZ, FaceMinusZ, FaceMinusX}};
    case 5: return {3, {FacePlusX, FaceMinusX, FaceMinusZ}};
    case 6: return {2, {FacePlusX, FaceMinusX}};
    case 7: return {2, {FacePlusZ, FaceMinusZ}};
    case 8: return {0, {}};
    default: return {4, {FacePlusZ, FaceMinusZ, FacePlusX, FaceMinusX}};
  }
}

// Sets the position of a vertex the table has just grown by (its other fields are still 0).
void PutVertex(int32_t i, float X, float Y, float Z) {
  VertexRecord& v = VertexTable(i);
  v.X = X;
  v.Y = Y;
  v.Z = Z;
}

// Code-1 walls run their Z faces from low X to high X, every other code the other way,
// so their textures are mirrored against each other; users of existing maps expect it.
void PutFace(int32_t i, Face face, float x, float y, bool code_one) {
  const float lo_x = x - 0.5f, hi_x = x + 0.5f, lo_z = y - 0.5f, hi_z = y + 0.5f;
  switch (face) {
    case FacePlusZ:
    case FaceMinusZ: {
      const float z = face == FacePlusZ ? hi_z : lo_z;
      const float first_x = code_one ? lo_x : hi_x;
      const float second_x = code_one ? hi_x : lo_x;
      PutVertex(i, first_x, -2.0f, z);
      PutVertex(i + 1, second_x, -2.0f, z);
      PutVertex(i + 2, first_x, 2.0f, z);
      PutVertex(i + 3, second_x, 2.0f, z);
      break;
    }
    case FacePlusX:
    case FaceMinusX: {
      const float fx = face == FacePlusX ? hi_x : lo_x;
      PutVertex(i, fx, -2.0f, hi_z);
      PutVertex(i + 1, fx, -2.0f, lo_z);
      PutVertex(i + 2, fx, 2.0f, hi_z);
      PutVertex(i + 3, fx, 2.0f, lo_z);
      break;
    }
  }
}

// Appends the record of a cell of n vertices and grows VertexTable by those n vertices in
// one step (one growth per cell instead of one per vertex); gives the first one's index.
int32_t AppendCell(float Column, float Row, int n) {
  const int32_t u = array_ubound(VertexTable);
  const int32_t c = array_ubound(CellTable) + 1;
  array_redim_preserve(CellTable, c);
  CellTable(c) = CellRecord{Column, 0.0f, Row, u + 1, u + n, CellRadius};
  array_redim_preserve(VertexTable, u + n);
  return u + 1;
}

}  // namespace

void AppendVertex(float X, float Y, float Z) {
  const int32_t i = array_ubound(VertexTable) + 1;
  array_redim_preserve(VertexTable, i);
  VertexRecord v{};
  v.X = X;
  v.Y = Y;
  v.Z = Z;
  VertexTable(i) = v;
}

float WallNeighbourCode(const Grid2<int32_t>& Grid, int32_t Column, int32_t Row) {
  const int lx = array_lbound(Grid, 1), ux = array_ubound(Grid, 1);
  const int ly = array_lbound(Grid, 2), uy = array_ubound(Grid, 2);
  const int x = Column, y = Row;
  if (!(x > lx && x + 1 < ux && y > ly && y + 1 < uy)) return 1;
  const int32_t left = Grid(x - 1, y), right = Grid(x + 1, y);
  const int32_t up = Grid(x, y - 1), down = Grid(x, y + 1);
  // Each neighbour is 1 (a wall) or 0 (none); any other value matches no pattern.
  for (int32_t v : {left, right, up, down})
    if (v != 0 && v != 1) return 1;
  // Bit pattern: left, right, up (row y - 1), down (row y + 1).
  const int pattern = left * 8 | right * 4 | up * 2 | down;
  switch (pattern) {
    case 0b1000: return 2;
    case 0b0010: return 3;
    case 0b0100: return 4;
    case 0b0001: return 5;
    case 0b0011: return 6;
    case 0b1100: return 7;
    case 0b1111: return 8;
    default: return 1;
  }
}

int WallVertexCount(float Code) { return 4 * FacesOfCode(to_i32(Code)).count; }

void BuildWallCell(float Column, float Row, int32_t Texture, float Code) {
  const FaceList list = FacesOfCode(to_i32(Code));
  if (list.count == 0) return;
  const int n = 4 * list.count;
  const int32_t first = AppendCell(Column, Row, n);
  const bool code_one = list.count == 4;
  for (int f = 0; f < list.count; ++f) PutFace(first + 4 * f, list.faces[f], Column, Row, code_one);
  SetVertexTexture(static_cast<float>(Texture), first, first + n - 1, 1.0f);
}

void BuildFloorCell(float Column, float Row, int32_t Texture) {
  const int32_t i = AppendCell(Column, Row, 4);
  PutVertex(i, Column - 0.5f, -2.0f, Row + 0.5f);
  PutVertex(i + 1, Column + 0.5f, -2.0f, Row + 0.5f);
  PutVertex(i + 2, Column - 0.5f, -2.0f, Row - 0.5f);
  PutVertex(i + 3, Column + 0.5f, -2.0f, Row - 0.5f);
  SetVertexTexture(static_cast<float>(Texture), i, i + 3, 1.0f);
}

void BuildCeilingCell(float Column, float Row, int32_t Texture) {
  const int32_t i = AppendCell(Column, Row, 4);
  PutVertex(i, Column + 0.5f, 2.0f, Row + 0.5f);
  PutVertex(i + 1, Column - 0.5f, 2.0f, Row + 0.5f);
  PutVertex(i + 2, Column + 0.5f, 2.0f, Row - 0.5f);
  PutVertex(i + 3, Column - 0.5f, 2.0f, Row - 0.5f);
  SetVertexTexture(static_cast<float>(Texture), i, i + 3, 1.0f);
}

void SetVertexTexture(float Texture, int32_t First, int32_t Last, float Scale) {
  const int32_t image = to_i32(Texture);
  for (int32_t i = First; i <= Last; ++i) {
    VertexTable(i).Image = image;
    VertexTable(i).TextureScale = Scale;
  }
}
