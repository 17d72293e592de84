// Straight runs of wall cells, along the rows and then along the columns, each linked to
// the cell records at its two ends.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "viewer/viewer.h"

namespace {

// The scan of the rows or of the columns: `along` is the index that moves within a line.
struct RunScan {
  Array1<WallSegment>& segments;
  bool columns = false;
  int32_t n = 0;
  bool running = false;
};

int32_t& StartAlong(WallSegment& s, bool columns) { return columns ? s.StartZ : s.StartX; }
int32_t& StartAcross(WallSegment& s, bool columns) { return columns ? s.StartX : s.StartZ; }
int32_t& EndAlong(WallSegment& s, bool columns) { return columns ? s.EndZ : s.EndX; }
int32_t& EndAcross(WallSegment& s, bool columns) { return columns ? s.EndX : s.EndZ; }

void ScanCell(RunScan& scan, int x, int y) {
  const bool wall = WallFlagGrid(x, y) != 0;
  const int along = scan.columns ? y : x, across = scan.columns ? x : y;
  WallSegment& s = scan.segments(scan.n);
  if (!scan.running && wall) {
    scan.running = true;
    StartAlong(s, scan.columns) = along;
    StartAcross(s, scan.columns) = across;
  }
  if (!wall && scan.running) {
    scan.running = false;
    if (along - StartAlong(s, scan.columns) > 1) {
      EndAlong(s, scan.columns) = along - 1;
      EndAcross(s, scan.columns) = across;
      scan.n += 1;
      array_redim_preserve(scan.segments, scan.n);
    } else {
      StartAlong(s, scan.columns) = 0;
    }
  }
}

// The last CellTable record at each position: later cells overwrite earlier ones, as a scan
// of every cell against every segment would leave it. Positions are compared as 32-bit
// floats. Whole-numbered positions inside the wall grid (every built cell's) are kept in a
// grid of that shape, holding the cell index plus 1; any other position in a hash map keyed
// by the float bit patterns, -0 folded onto +0 since the two compare equal.
struct LastCells {
  Grid2<int32_t> grid;
  std::unordered_map<uint64_t, int32_t> other;
};

bool OnGrid(const LastCells& last, float x, float z) {
  return x == std::floor(x) && z == std::floor(z) && x >= 0 && z >= 0 &&
         x <= float(array_ubound(last.grid, 1)) && z <= float(array_ubound(last.grid, 2));
}

uint64_t PositionKey(float x, float z) {
  x += 0.0f;
  z += 0.0f;
  uint32_t bx, bz;
  std::memcpy(&bx, &x, 4);
  std::memcpy(&bz, &z, 4);
  return (uint64_t(bx) << 32) | bz;
}

void Remember(LastCells& last, float x, float z, int32_t c) {
  if (OnGrid(last, x, z))
    last.grid(int(x), int(z)) = c + 1;
  else
    last.other[PositionKey(x, z)] = c;
}

// The last cell at a position, or -1 when none lies there.
int32_t Recall(const LastCells& last, float x, float z) {
  if (OnGrid(last, x, z)) return last.grid(int(x), int(z)) - 1;
  const auto it = last.other.find(PositionKey(x, z));
  return it == last.other.end() ? -1 : it->second;
}

void LinkSegments(Array1<WallSegment>& segments) {
  LastCells last;
  grid_redim(last.grid, 0, std::max(0, array_ubound(WallFlagGrid, 1)), 0,
             std::max(0, array_ubound(WallFlagGrid, 2)));
  for (int32_t c = 0; c <= array_ubound(CellTable); ++c) {
    const CellRecord& r = CellTable(c);
    if (!std::isnan(r.X) && !std::isnan(r.Z)) Remember(last, r.X, r.Z, c);
  }
  for (int32_t s = 0; s <= array_ubound(segments); ++s) {
    WallSegment& w = segments(s);
    const int32_t start = Recall(last, float(w.StartX), float(w.StartZ));
    if (start >= 0) w.StartCell = start;
    const int32_t end = Recall(last, float(w.EndX), float(w.EndZ));
    if (end >= 0) w.EndCell = end;
  }
}

}  // namespace

void BuildWallSegments(Array1<WallSegment>& Segments) {
  PLACE();
  if (array_ubound(Segments) < 0) array_redim(Segments, 0, 0);
  const int w = array_ubound(WallFlagGrid, 1), h = array_ubound(WallFlagGrid, 2);
  RunScan scan{Segments};
  for (int y = 1; y <= h; ++y)
    for (int x = 1; x <= w; ++x) ScanCell(scan, x, y);
  scan.columns = true;
  for (int x = 1; x <= w; ++x)
    for (int y = 1; y <= h; ++y) ScanCell(scan, x, y);
  LinkSegments(Segments);
}
