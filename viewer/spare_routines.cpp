// Routines of the viewer that the program itself does not call: a keyed texture loader,
// small geometric helpers, a cell dump, cell rotations, a box builder and a marker image.
#include <cmath>

#include "viewer/viewer.h"

namespace {

Handle BoxImage = 0;  // the texture of BuildBox's quads; nothing sets it

// Appends a, b, c, d in that order. DrawVisibleSet draws each run of four as the triangles a-b-c
// and b-c-d, so a and d must be opposite corners of the quad.
void Quad(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy,
          float cz, float dx, float dy, float dz) {
  AppendVertex(ax, ay, az);
  AppendVertex(bx, by, bz);
  AppendVertex(cx, cy, cz);
  AppendVertex(dx, dy, dz);
}

// Which two coordinates of a vertex a cell rotation turns.
enum Plane { PlaneXY, PlaneXZ, PlaneYZ };

// XY turns (X, Y), XZ turns (X, Z) and YZ turns (Y, Z). The vertex overloads return references, so
// RotateCell writes through them.
float& FirstOf(VertexRecord& v, Plane p) { return p == PlaneYZ ? v.Y : v.X; }
float& SecondOf(VertexRecord& v, Plane p) { return p == PlaneXY ? v.Y : v.Z; }
float FirstOf(const CellRecord& c, Plane p) { return p == PlaneYZ ? c.Y : c.X; }
float SecondOf(const CellRecord& c, Plane p) { return p == PlaneXY ? c.Y : c.Z; }

void RotateCell(int32_t Cell, float Angle, Plane plane) {
  const CellRecord cell = CellTable(Cell);
  const float ca = FirstOf(cell, plane), cb = SecondOf(cell, plane), r = cell.Radius;
  for (int32_t i = cell.FirstVertex; i <= cell.LastVertex; ++i) {
    VertexRecord& v = VertexTable(i);
    float& a = FirstOf(v, plane);
    float& b = SecondOf(v, plane);
    // Each vertex keeps its polar angle about the cell centre, plus Angle. It is placed at the
    // cell's Radius rather than its own distance, so every turned vertex lands on that circle.
    const float t = PolarAngle(ca, cb, a, b, r);
    a = static_cast<float>(ca + std::sin(double(t) + Angle) * r);
    b = static_cast<float>(cb + std::cos(double(t) + Angle) * r);
  }
}

// The remainder of two numbers rounded to whole numbers, with the sign of the dividend.
double RoundedRemainder(double value, double divisor) {
  // fmod keeps the dividend's sign: -7 and 3 give -1, while 7 and -3 give 1.
  const double v = round_half_even(value), d = round_half_even(divisor);
  if (d == 0) error_critical("Division by zero");
  return std::fmod(v, d);
}

}  // namespace

// KeyLight is true, so light pixels become transparent; a file that will not load gives 0.
int32_t LoadTextureWithKey(const std::string& Path) { return LoadHardwareTexture(Path, true); }

// The test compares absolute values of position and centre with the bare 60 bound, without
// CellIsVisible's 1.7 weighting. The result is 1 or 0, returned as a float.
float IsCellNear(float Cell) {
  const CellRecord& c = CellTable(to_i32(Cell));
  const float dx = std::fabs(PosX) - std::fabs(c.X);
  const float dz = std::fabs(PosZ) - std::fabs(c.Z);
  return std::sqrt(dx * dx + dz * dz) < 60.0f ? 1.0f : 0.0f;
}

// The three arguments are references, so the caller's values come back multiplied by 1000. For
// example, Low 0, High 1 and Value 1.5 scale to 1500, which is above 1000; fmod gives 500, so the
// result is 0.5. Value -0.25 gives 1000 - 250 = 750, so 0.75. A Value equal to Low or High returns
// 0.
float WrapValue(float& Low, float& High, float& Value) {
  High *= 1000;
  Low *= 1000;
  Value *= 1000;
  if (Low < Value && Value < High) return Value / 1000;
  if (Value > High) return static_cast<float>(RoundedRemainder(Value, High) / 1000);
  if (Value < Low) return static_cast<float>((High - std::fabs(RoundedRemainder(Value, High))) / 1000);
  return 0;
}

void DumpCells() {
  file_open("PoleV.txt", FILE_OUTPUT, 1);
  // The loop starts at the lower bound, so entry 0 is written too. Each line holds X ,Y ,Z
  // followed by the first and last vertex indices, written through file channel 1.
  for (int32_t c = CellTable.lo; c <= array_ubound(CellTable); ++c) {
    const CellRecord& r = CellTable(c);
    std::string line = number_text_f32(r.X) + " " + "," + number_text_f32(r.Y) + " " + "," +
                       number_text_f32(r.Z) + " " + number_text_i32(r.FirstVertex) + " " +
                       number_text_i32(r.LastVertex) + " ";
    file_print(1, line);
  }
  file_close(1);
}

float FalloffAt(float X1, float Y1, float X2, float Y2, float R) {
  const float dx = X2 - X1, dy = Y2 - Y1;
  const float d = std::sqrt(dx * dx + dy * dy);
  // The negated test also returns 0 when the distance is NaN. Otherwise it marks the pixel at (X2,
  // Y2) and returns 1 at the centre, falling to 0 at radius R: R 10 and distance 4 give 0.6.
  if (!(R >= d)) return 0;
  pixel_set(X2, Y2);
  return (R - d) / R;
}

float SegmentDistance(int32_t Segment) {
  const WallSegment& s = SegmentTable(Segment);
  const bool along_x = EyeX >= s.StartX && EyeX <= s.EndX;
  const bool along_z = EyeZ >= s.StartZ && EyeZ <= s.EndZ;
  // Outside both the segment's X span and its Z span the answer is a fixed 100. Inside either span
  // it is the straight distance from the eye to the segment's start point.
  if (!along_x && !along_z) return 100;
  const float dx = EyeX - s.StartX, dz = EyeZ - s.StartZ;
  return std::sqrt(dx * dx + dz * dz);
}

void RotateCellXY(int32_t Cell, float Angle) { RotateCell(Cell, Angle, PlaneXY); }
void RotateCellXZ(int32_t Cell, float Angle) { RotateCell(Cell, Angle, PlaneXZ); }
void RotateCellYZ(int32_t Cell, float Angle) { RotateCell(Cell, Angle, PlaneYZ); }

void BuildBox(float X1, float Y1, float Z1, float X2, float Y2, float Z2) {
  // AppendVertex adds at the end, so the box starts one past the upper bound. Six quads make 24
  // vertices, hence first + 23, all textured at scale 10.
  const int32_t first = array_ubound(VertexTable) + 1;
  Quad(X1, Y1, Z1, X2, Y1, Z1, X1, Y2, Z1, X2, Y2, Z1);
  Quad(X1, Y1, Z2, X2, Y1, Z2, X1, Y2, Z2, X2, Y2, Z2);
  Quad(X1, Y1, Z1, X2, Y1, Z1, X1, Y1, Z2, X2, Y1, Z2);
  Quad(X1, Y2, Z1, X2, Y2, Z1, X1, Y2, Z2, X2, Y2, Z2);
  Quad(X2, Y1, Z1, X2, Y1, Z2, X2, Y2, Z1, X2, Y2, Z2);
  Quad(X1, Y1, Z1, X1, Y1, Z2, X1, Y2, Z1, X1, Y2, Z2);
  SetVertexTexture(static_cast<float>(BoxImage), first, first + 23, 10.0f);
}

Handle MakeMarkerImage() {
  PLACE();
  const Handle image = image_new(100, 100, IMAGE_32);
  // The drawing target is restored before the copy, so the caller keeps drawing where it was. The
  // software image is freed and only the hardware copy is returned.
  const Handle previous = dest_get();
  dest_set(image);
  dest_clear(argb_pack(255, 0, 0, 90));
  dest_set(previous);
  const Handle hardware = image_copy(image, IMAGE_HARDWARE);
  image_free(image);
  return hardware;
}
