// Straight runs of wall cells, along the rows and then along the columns, each linked to
// the cell records at its two ends.
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "viewer/viewer.h"

namespace {

// The scan of one line of cells (a row or a column), with `along` the index that moves.
struct RunScan {
  Array1<WallSegment>& segments;
  int32_t n = 0;
  bool running = false;
};

void GrowSegments(RunScan& scan) {
  scan.n += 1;
  array_redim_preserve(scan.segments, scan.n);
}

void ScanRowCell(RunScan& scan, int x, int y) {
  const bool wall = WallFlagGrid(x, y) != 0;
  WallSegment& s = scan.segments(scan.n);
  if (!scan.running && wall) {
    scan.running = true;
    s.StartX = x;
    s.StartZ = y;
  }
  if (!wall && scan.running) {
    scan.running = false;
    if (x - s.StartX > 1) {
      s.EndX = x - 1;
      s.EndZ = y;
      GrowSegments(scan);
    } else {
      s.StartX = 0;
    }
  }
}

void ScanColumnCell(RunScan& scan, int x, int y) {
  const bool wall = WallFlagGrid(x, y) != 0;
  WallSegment& s = scan.segments(scan.n);
  if (!scan.running && wall) {
    scan.running = true;
    s.StartZ = y;
    s.StartX = x;
  }
  if (!wall && scan.running) {
    scan.running = false;
    if (y - s.StartZ > 1) {
      s.EndZ = y - 1;
      s.EndX = x;
      GrowSegments(scan);
    } else {
      s.StartZ = 0;
    }
  }
}

// Cell positions are compared as 32-bit floats; the key is the pair of float bit patterns,
// with -0 folded onto +0 so that the two compare equal as they do as floats.
uint64_t PositionKey(float x, float z) {
  x += 0.0f;
  z += 0.0f;
  uint32_t bx, bz;
  std::memcpy(&bx, &x, 4);
  std::memcpy(&bz, &z, 4);
  return (uint64_t(bx) << 32) | bz;
}

// The last CellTable record at each position: later cells overwrite earlier ones, as a
// scan of every cell against every segment would leave it.
std::unordered_map<uint64_t, int32_t> LastCellAt() {
  std::unordered_map<uint64_t, int32_t> last;
  last.reserve(static_cast<size_t>(array_ubound(CellTable) + 1));
  for (int32_t c = 0; c <= array_ubound(CellTable); ++c) {
    const CellRecord& r = CellTable(c);
    if (std::isnan(r.X) || std::isnan(r.Z)) continue;
    last[PositionKey(r.X, r.Z)] = c;
  }
  return last;
}

void LinkSegments(Array1<WallSegment>& segments) {
  const auto last = LastCellAt();
  for (int32_t s = 0; s <= array_ubound(segments); ++s) {
    WallSegment& w = segments(s);
    auto start = last.find(PositionKey(float(w.StartX), float(w.StartZ)));
    if (start != last.end()) w.StartCell = start->second;
    auto end = last.find(PositionKey(float(w.EndX), float(w.EndZ)));
    if (end != last.end()) w.EndCell = end->second;
  }
}

}  // namespace

void BuildWallSegments(Array1<WallSegment>& Segments) {
  if (array_ubound(Segments) < 0) array_redim(Segments, 0, 0);
  const int w = array_ubound(WallFlagGrid, 1), h = array_ubound(WallFlagGrid, 2);
  RunScan scan{Segments};
  for (int y = 1; y <= h; ++y)
    for (int x = 1; x <= w; ++x) ScanRowCell(scan, x, y);
  for (int x = 1; x <= w; ++x)
    for (int y = 1; y <= h; ++y) ScanColumnCell(scan, x, y);
  LinkSegments(Segments);
}
