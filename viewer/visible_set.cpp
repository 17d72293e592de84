// The per-pass visible set and the camera transform: the vertices of the cells near and in
// front of the eye are copied out of VertexTable and turned about the eye in polar form.
#include <cmath>
#include <numbers>
#include <vector>

#include "viewer/viewer.h"

float EyeX = 0, EyeY = 0, EyeZ = -1, PosX = -5, PosZ = -5, Yaw = 0, Pitch = 0, Roll = 0;
Array1<VertexRecord> VisibleSet;

namespace {

constexpr double Pi = std::numbers::pi;

std::vector<int32_t> candidates;  // kept between passes for its capacity

// The offset of a point turned about a centre, from its polar distance and angle: the sine
// and cosine are taken in double precision, and the sums they enter stay double until the
// result is stored as a float.
double TurnedSine(float radius, float angle, float turn) {
  return radius * std::sin(static_cast<double>(angle) + turn);
}
double TurnedCosine(float radius, float angle, float turn) {
  return radius * std::cos(static_cast<double>(angle) + turn);
}

void AppendCellVertices(const CellRecord& cell) {
  const int32_t n = cell.LastVertex - cell.FirstVertex + 1;
  const int32_t at = array_ubound(VisibleSet) + 1;
  array_redim_preserve(VisibleSet, at + n - 1);
  for (int32_t k = 0; k < n; ++k) VisibleSet(at + k) = VertexTable(cell.FirstVertex + k);
}

// A first look at a cell's turned position, in double precision: the side and depth that the
// exact tests compute through PolarAngle. Their float rounding moves them by less than a
// quarter unit near the origin; farther out the turned centre is stored as a float, and it and
// the depth bound round by up to an ulp each, so the margin grows with the cell's magnitude.
// A cell beyond the margin fails the exact tests too, so only the rest needs them.
constexpr double ViewMargin = 0.25;

bool ClearlyOutOfView(const CellRecord& cell, double cos_yaw, double sin_yaw) {
  const double dx = double(cell.X) - EyeX, dz = double(cell.Z) - EyeZ;
  const double side = dx * cos_yaw + dz * sin_yaw;
  const double depth = dz * cos_yaw - dx * sin_yaw;
  const double margin =
      ViewMargin + (std::fabs(double(cell.X)) + std::fabs(double(cell.Z)) + 64) * 0x1p-22;
  return depth > 1 + margin || std::fabs(side) >= 20 + margin;
}

}  // namespace

float PolarAngle(float CentreA, float CentreB, float PointA, float PointB, float Radius) {
  float q = (1.0f / Radius) * (CentreA - PointA);
  // Rounding can push |q| a hair past 1 for points on an axis; arcsin would then give
  // "not a number" for a perfectly good point. A centre at the point stays NaN.
  if (q > 1.0f) q = 1.0f;
  if (q < -1.0f) q = -1.0f;
  const float base = static_cast<float>(std::fabs(std::asin(static_cast<double>(q))));
  int quadrant = 1;
  if (PointA >= CentreA && PointB >= CentreB) quadrant = 1;
  if (PointA >= CentreA && PointB <= CentreB) quadrant = 2;
  if (PointA <= CentreA && PointB <= CentreB) quadrant = 3;
  if (PointA <= CentreA && PointB >= CentreB) quadrant = 4;
  const double b = base;
  switch (quadrant) {
    case 2: return static_cast<float>((Pi / 2 - b) + Pi / 2);
    case 3: return static_cast<float>(Pi + b);
    case 4: return static_cast<float>((Pi / 2 - b) + 1.5 * Pi);
    default: return base;
  }
}

bool CellIsVisible(const CellRecord& cell) {
  const float x = cell.X, z = cell.Z;
  const float dx = x - EyeX, dz = z - EyeZ;
  const float d = std::sqrt(dx * dx + dz * dz);
  const float a = PolarAngle(EyeX, EyeZ, x, z, d);
  const float sx = static_cast<float>(x + TurnedSine(d, a, Yaw));
  const float sz = static_cast<float>(z + TurnedCosine(d, a, Yaw));
  const float wx = 1.7f * dx;
  if (!(std::sqrt(wx * wx + dz * dz) < 60.0f)) return false;
  if (!(cell.LastVertex - cell.FirstVertex + 1 > 1)) return false;
  if (!(z >= sz - 1.0f)) return false;
  return std::fabs(x - sx) < 20.0f;
}

void BuildVisibleSet() {
  array_redim_preserve(VisibleSet, 0);
  VisibleSet(0) = VertexRecord{};
  CellIndexCandidates(EyeX, EyeZ, candidates);
  const double cos_yaw = std::cos(double(Yaw)), sin_yaw = std::sin(double(Yaw));
  for (int32_t c : candidates) {
    const CellRecord& cell = CellTable(c);
    if (ClearlyOutOfView(cell, cos_yaw, sin_yaw)) continue;
    if (CellIsVisible(cell)) AppendCellVertices(cell);
  }
}

void MeasureVisibleSet() {
  for (int32_t i = 0; i <= array_ubound(VisibleSet); ++i) {
    VertexRecord& v = VisibleSet(i);
    const float dx = v.X - EyeX, dz = v.Z - EyeZ;
    v.YawRadius = std::sqrt(dx * dx + dz * dz);
    v.YawAngle = PolarAngle(EyeX, EyeZ, v.X, v.Z, v.YawRadius);
  }
}

void TurnVisibleSet() {
  for (int32_t i = 0; i <= array_ubound(VisibleSet); ++i) {
    VertexRecord& v = VisibleSet(i);
    // Yaw, in the X-Z plane, from what MeasureVisibleSet found.
    v.ViewX = static_cast<float>(TurnedSine(v.YawRadius, v.YawAngle, Yaw) + EyeX + PosX);
    v.YawZ = static_cast<float>(TurnedCosine(v.YawRadius, v.YawAngle, Yaw) + EyeZ);
    v.ViewY = v.Y;
    // Pitch, in the Z-Y plane.
    const float py = v.Y - EyeY, pz = v.YawZ - EyeZ;
    v.PitchRadius = std::sqrt(py * py + pz * pz);
    v.PitchAngle = PolarAngle(EyeY, EyeZ, v.Y, v.YawZ, v.PitchRadius);
    v.ViewY = static_cast<float>(TurnedSine(v.PitchRadius, v.PitchAngle, Pitch) + EyeY);
    v.ViewZ = static_cast<float>(TurnedCosine(v.PitchRadius, v.PitchAngle, Pitch) + EyeZ + PosZ);
    // Roll, in the X-Y plane.
    const float rx = v.ViewX - PosX - EyeX, ry = v.ViewY - EyeY;
    v.RollRadius = std::sqrt(rx * rx + ry * ry);
    v.RollAngle = PolarAngle(EyeX, EyeY, v.ViewX - PosX, v.ViewY, v.RollRadius);
    const float roll_y = static_cast<float>(TurnedCosine(v.RollRadius, v.RollAngle, Roll) + EyeY);
    const float roll_x =
        static_cast<float>(TurnedSine(v.RollRadius, v.RollAngle, Roll) + EyeX + PosX);
    v.ViewY = roll_y;
    v.ViewX = roll_x;
  }
}
