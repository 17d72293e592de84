// An index of CellTable by cell position, so that a pass looks only at the cells inside the
// distance bound of the visible set instead of at every cell of a large map.
//
// CellTable is a few row-major sequences back to back (walls, floors, ceilings). The index
// cuts it into runs whose positions strictly increase by (Z, X); inside a run the cells of
// one window of rows and columns are a contiguous, ascending slice found by binary search.
// Visiting the runs in order and the rows of each run upward yields the candidates in
// CellTable order without sorting.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "viewer/viewer.h"

namespace {

struct IndexedCell {
  float x, z;
  int32_t cell;
};

struct CellRun {
  size_t begin, end;  // into `cells`
};

std::vector<IndexedCell> cells;
std::vector<CellRun> runs;
int32_t indexed_upper = -1;  // CellTable's upper bound when the index was built

// The test a cell must pass: sqrt((1.7 dx)^2 + dz^2) < 60. The window is widened a little
// so float rounding in the exact test can never take a cell the window left out.
constexpr double Reach = 60.0;
constexpr double Weight = 1.7;
constexpr double Margin = 0.5;

bool Before(const IndexedCell& a, float z, float x) {
  return a.z < z || (a.z == z && a.x < x);
}

// A cell with more than one vertex and a finite position; the others can never be taken.
bool Indexable(const CellRecord& c) {
  return std::isfinite(c.X) && std::isfinite(c.Z) && c.LastVertex - c.FirstVertex + 1 > 1;
}

void EmitRow(size_t row_begin, size_t row_end, double eye_x, double dz,
             std::vector<int32_t>& out) {
  const double rest = Reach * Reach - dz * dz;
  const double half = (rest > 0 ? std::sqrt(rest) : 0.0) / Weight + Margin;
  const double lo = eye_x - half, hi = eye_x + half;
  auto first = std::partition_point(cells.begin() + row_begin, cells.begin() + row_end,
                                    [&](const IndexedCell& c) { return c.x < lo; });
  for (auto it = first; it != cells.begin() + row_end && it->x <= hi; ++it)
    out.push_back(it->cell);
}

void RunCandidates(const CellRun& run, double eye_x, double eye_z, std::vector<int32_t>& out) {
  const double z_lo = eye_z - Reach - Margin, z_hi = eye_z + Reach + Margin;
  auto it = std::partition_point(cells.begin() + run.begin, cells.begin() + run.end,
                                 [&](const IndexedCell& c) { return c.z < z_lo; });
  const auto end = cells.begin() + run.end;
  while (it != end && it->z <= z_hi) {
    const float z = it->z;
    auto row_end = std::partition_point(it, end, [&](const IndexedCell& c) { return c.z <= z; });
    EmitRow(static_cast<size_t>(it - cells.begin()),
            static_cast<size_t>(row_end - cells.begin()), eye_x, z - eye_z, out);
    it = row_end;
  }
}

}  // namespace

// The index grows with the map's cells, hundreds of millions of them in a large map: memory
// that runs out while it grows ends in the "Out of memory" box, as for CellTable itself.
void BuildCellIndex() {
  cells.clear();
  runs.clear();
  try {
    for (int32_t c = 1; c <= array_ubound(CellTable); ++c) {
      const CellRecord& r = CellTable(c);
      if (!Indexable(r)) continue;
      if (runs.empty() || !Before(cells.back(), r.Z, r.X))
        runs.push_back({cells.size(), cells.size()});
      cells.push_back({r.X, r.Z, c});
      runs.back().end = cells.size();
    }
  } catch (const std::bad_alloc&) {
    error_critical("Out of memory");
  }
  indexed_upper = array_ubound(CellTable);
}

void CellIndexCandidates(float eye_x, float eye_z, std::vector<int32_t>& out) {
  if (indexed_upper != array_ubound(CellTable)) BuildCellIndex();
  out.clear();
  if (!std::isfinite(eye_x) || !std::isfinite(eye_z)) return;
  for (const CellRun& run : runs) RunCandidates(run, eye_x, eye_z, out);
}
