// The canvas: which grid cells it shows, the pixel to cell mapping, the grid lines, the
// scrolling by keys and by the anchor, and the cell under the mouse.
#include <algorithm>
#include <string>
#include <vector>

#include "editor/canvas/map_steps.h"
#include "editor/model/model.h"
#include "platform/platform.h"

namespace {

float LastColumn() { return static_cast<float>(array_ubound(WallGrid, 1)); }
float LastRow() { return static_cast<float>(array_ubound(WallGrid, 2)); }

void ViewStepRight(float by) {
  ViewLeft += by;
  ViewRight = ViewLeft + CanvasColumns;
}

void ViewStepDown(float by) {
  ViewTop += by;
  ViewBottom = ViewTop + ViewRowsSpan;
}

bool CanGoRight() { return ViewRight < LastColumn(); }
// The canvas shows 26 rows: down goes on until the grid's last row is among them.
bool CanGoDown() { return ViewTop < ViewTopLimit(); }

// The scan code of an arrow key, 0 for any other key or none.
int ArrowScan(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  const int scan = static_cast<unsigned char>(key[1]);
  for (int arrow : {SCAN_DOWN, SCAN_UP, SCAN_LEFT, SCAN_RIGHT})
    if (scan == arrow) return scan;
  return 0;
}

void ArrowKeyScroll(int scan) {
  if (scan == SCAN_DOWN && CanGoDown()) ViewStepDown(1);
  if (scan == SCAN_UP) ViewStepDown(-1);
  if (scan == SCAN_LEFT) ViewStepRight(-1);
  if (scan == SCAN_RIGHT && CanGoRight()) ViewStepRight(1);
}

// The view moves one cell a frame toward where the mouse has gone since the anchor was set.
void AnchorScroll() {
  const float x = static_cast<float>(mouse_x()), y = static_cast<float>(mouse_y());
  if (x > ScrollAnchorX && CanGoRight()) ViewStepRight(1);
  if (x < ScrollAnchorX) ViewStepRight(-1);
  if (y > ScrollAnchorY && CanGoDown()) ViewStepDown(1);
  if (y < ScrollAnchorY) ViewStepDown(-1);
}

}  // namespace

bool OverCanvas(float x, float y) { return 23 < x && x < 920 && 18 < y && y < 666; }

bool MouseOverCanvas() {
  return OverCanvas(static_cast<float>(mouse_x()), static_cast<float>(mouse_y()));
}

float PixelColumn(float x) {
  return static_cast<float>(ceiling((x - 23) / static_cast<float>(CellSize))) + ViewLeft;
}

float PixelRow(float y) {
  return static_cast<float>(ceiling((y - 18) / static_cast<float>(CellSize))) + ViewTop;
}

float ViewLeftLimit() {
  const float limit = LastColumn() - CanvasColumns;
  return limit > 0 ? limit : 0;
}

float ViewTopLimit() {
  const float limit = LastRow() - CanvasRows;
  return limit > 0 ? limit : 0;
}

namespace {

constexpr int GridFirstX = 23, GridLastX = 873, GridFirstY = 18, GridLastY = 618, BoxSide = 49;

struct LineRun {
  int first, last;
};

// The boxes' sides across one axis, where the boxes start, from `first` to `last`, and
// BoxSide further on; neighbouring lines joined into one run.
std::vector<LineRun> GridLineRuns(int first, int last) {
  std::vector<int> at;
  for (int p = first; p <= last; p += CellSize) {
    at.push_back(p);
    at.push_back(p + BoxSide);
  }
  std::sort(at.begin(), at.end());
  std::vector<LineRun> runs;
  for (int p : at) {
    if (!runs.empty() && p <= runs.back().last + 1)
      runs.back().last = std::max(runs.back().last, p);
    else
      runs.push_back({p, p});
  }
  return runs;
}

// The lines whole, from the first box's side to the last one's. The vertical lines go
// band by band, a cell high: a line down the whole canvas would touch a new page at every
// pixel, too far apart for the memory to be fetched ahead.
void WholeGridLines() {
  const int right = GridLastX + BoxSide, bottom = GridLastY + BoxSide;
  // The canvas never changes its place: its lines are found once.
  static const std::vector<LineRun> columns = GridLineRuns(GridFirstX, GridLastX);
  static const std::vector<LineRun> rows = GridLineRuns(GridFirstY, GridLastY);
  for (int y = GridFirstY; y <= bottom; y += CellSize)
    for (const LineRun& run : columns)
      box_fill(run.first, y, run.last, std::min(y + CellSize - 1, bottom), GridColor);
  for (const LineRun& run : rows)
    box_fill(GridFirstX, run.first, right, run.last, GridColor);
}

}  // namespace

// Each box spans two cells each way and overlaps its neighbours: the lines come in pairs.
// An opaque colour looks the same drawn once or twice, so the boxes' sides, which join up
// from the first box to the last, are then drawn as whole lines: the same pixels for a
// fraction of the work. A translucent colour is blended once more wherever boxes overlap,
// so it goes box by box.
void DrawGridLines() {
  if (ShowGrid == 0) return;
  if ((GridColor >> 24) == 255) {
    WholeGridLines();
    return;
  }
  for (int y = GridFirstY; y <= GridLastY; y += CellSize)
    for (int x = GridFirstX; x <= GridLastX; x += CellSize)
      box_draw(x, y, x + BoxSide, y + BoxSide, GridColor);
}

void CanvasInput(MapFrame& f) {
  // Over the canvas the frame's typed key belongs to the canvas; a rolled wheel stays the
  // palette's, and the canvas then looks for a key of its own.
  if (f.KeyText.empty() || f.WheelKey) f.KeyText = key_read();
  if (mouse_button(2) != 0) AreaSelectionStep(f);
  if (!f.KeyText.empty()) key_clear();
  // Only arrow keys scroll: a held Space (or any other key) repeats its typed key in every
  // frame, and moving the mouse then must not drag the view.
  const int scan = ArrowScan(f.KeyText);
  if (scan == 0) {
    ScrollAnchorX = 0;
    ScrollAnchorY = 0;
    return;
  }
  if (ScrollAnchorX == 0) {
    ScrollAnchorX = static_cast<float>(mouse_x());
    ScrollAnchorY = static_cast<float>(mouse_y());
  }
  ArrowKeyScroll(scan);
  AnchorScroll();
}

void ViewClampAndHover(MapFrame& f) {
  // A view beyond the limits (after the grid shrank) would show no cell at all, and a click
  // would paint the clamped hover cell unseen.
  if (ViewLeft > ViewLeftLimit()) ViewLeft = ViewLeftLimit();
  if (ViewLeft < 0) ViewLeft = 0;
  if (ViewTop > ViewTopLimit()) ViewTop = ViewTopLimit();
  if (ViewTop < 0) ViewTop = 0;
  ViewRight = ViewLeft + CanvasColumns;
  ViewBottom = ViewTop + ViewRowsSpan;
  if (ViewRight > LastColumn()) ViewRight = LastColumn();
  if (ViewBottom > LastRow()) ViewBottom = LastRow();
  f.HoverCellX = PixelColumn(static_cast<float>(mouse_x()));
  f.HoverCellY = PixelRow(static_cast<float>(mouse_y()));
  const float last_x = static_cast<float>(array_ubound(CellKindGrid, 1));
  const float last_y = static_cast<float>(array_ubound(CellKindGrid, 2));
  if (f.HoverCellX > last_x) f.HoverCellX = last_x;
  if (f.HoverCellY > last_y) f.HoverCellY = last_y;
}
