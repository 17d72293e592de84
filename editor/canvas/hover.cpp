// The hover information: the kind words of the cell under the mouse, the twelve lines that
// explain it, the mouse-idle time and the comment box that shows them.
#include <string>

#include "editor/canvas/map_screen.h"
#include "editor/canvas/screen_picture.h"
#include "editor/model/model.h"

namespace {

constexpr float SecondsPerDay = 86400;

std::string KindWords(int32_t code) {
  switch (code) {
    case 1: return " Zed, ";
    case 2: return " Zem, ";
    case 3: return " Strop, ";
    case 12: return "Zed a zem, ";
    case 13: return "Zed a strop, ";
    case 23: return "Strop a zem, ";
    case 123: return "Zed, strop a zem, ";
    default: return "";
  }
}

bool OverCanvas(int x, int y) { return x > 23 && x < 920 && y > 18 && y < 666; }

std::string Hyphens() { return std::string(34, '-'); }

void FillInfoLines(MapFrame& f) {
  int32_t x = to_i32(f.HoverCellX), y = to_i32(f.HoverCellY);
  Array1<std::string>& lines = f.InfoLines;
  array_redim(lines, 1, 12);
  lines(1) = "texture nr:" + TextureNumberAt(x, y) + " object type: " + f.KindText;
  std::string effect =
      f.LayerTextureEffect > 0 ? number_text_f32(f.LayerTextureEffect) : std::string("NONE");
  const HeightRecord& wall = WallHeightGrid(x, y);
  std::string from = number_text_f32(wall.HeightFrom), to = number_text_f32(wall.HeightTo);
  if (wall.HeightFrom == wall.HeightTo) from = to = "UNUSED";
  const HeightRecord& ceiling = CeilingHeightGrid(x, y);
  const HeightRecord& floor = FloorHeightGrid(x, y);
  lines(2) = "WALL height from:" + from + " height to:" + to;
  lines(3) = "CEILING height from:" + number_text_f32(ceiling.HeightFrom) + " height to:" +
             number_text_f32(ceiling.HeightTo);
  lines(4) = "FLOOR height from:" + number_text_f32(floor.HeightFrom) + " height to:" +
             number_text_f32(floor.HeightTo);
  lines(5) = "total place 1 texture over" + number_text_f32(f.LayerTextureSpan) + " objects";
  lines(6) = "applied effect to texture: " + effect;
  lines(7) = Hyphens();
  lines(8) = "actual settings:";
  lines(9) = Hyphens();
  lines(10) = "WALL height from: " + number_text_f32(WallHeightFrom) + " to:" +
              number_text_f32(WallHeightTo);
  lines(11) = "FLOOR height from: " + number_text_f32(FloorHeightFrom) + " to:" +
              number_text_f32(FloorHeightTo);
  lines(12) = "CEILING height from: " + number_text_f32(CeilingHeightFrom) + " to:" +
              number_text_f32(CeilingHeightTo);
}

// The timer starts again from 0 at midnight. A last activity that lies ahead of the timer
// was before midnight: moved back one day it keeps counting the idle time across it.
void IdleTimeAcrossMidnight(float now) {
  if (now < LastMouseTime) LastMouseTime -= SecondsPerDay;
}

// One event that arrived while the frame was drawn. Not while the painting step that follows
// will read a held button: the event could be that button's release, and a click shorter
// than a frame must still paint; the next frame takes it and counts it as activity. Under a
// modal loop the queue is that loop's own.
void TakeLateMouseEvent() {
  if (ModalLoopsOpen > 0 || mouse_button(1) != 0 || mouse_button(3) != 0) return;
  if (mouse_poll() != 0) LastMouseTime = timer_seconds();
}

}  // namespace

// Counted rather than flagged by each loop: every loop that takes the queue (the drag band,
// the area menu, the dialogs) counts without knowing of the comment box.
void NoteMouseActivity() {
  const long taken = mouse_taken_count();
  if (taken != MouseEventsNoted) LastMouseTime = timer_seconds();
  MouseEventsNoted = taken;
}

void HoverKindStep(MapFrame& f) {
  ScreenPrintMode(1);
  ScreenFont(8);
  f.KindText = KindWords(CellKindGrid(to_i32(f.HoverCellX), to_i32(f.HoverCellY)));
}

void HoverInfoStep(MapFrame& f) {
  if (!OverCanvas(mouse_x(), mouse_y())) return;
  FillInfoLines(f);
  TakeLateMouseEvent();
  NoteMouseActivity();
  float now = timer_seconds();
  IdleTimeAcrossMidnight(now);
  const float shown_after = LastMouseTime + CommentDelay;
  if (!(now > shown_after) || to_i32(ShowComments) == 0) {
    // The loop may rest until the mouse moves: the pass after the delay must still come, with
    // the box over a painted cell and, over an empty one too, with the colours it sets back
    // for whatever draws next.
    if (to_i32(ShowComments) != 0) frame_wake_after(shown_after);
    return;
  }
  ScreenColors(0xFF000000, 0xFFFFFF00);
  if (!f.KindText.empty()) ScreenCommentBox(f.InfoLines, to_i16(mouse_x()), to_i16(mouse_y()));
  ScreenColors(0xFFFFFFFF, 0xFF000000);
}

// Only a loaded texture counts: an empty cell (0) must not match the empty first entry,
// nor a cell of a texture that did not load its entry.
std::string TextureNumberAt(int32_t x, int32_t y) {
  std::string result;
  bool wall = ToolButtons(BtnDrawWall).Active != 0;
  bool ceiling = ToolButtons(BtnDrawCeiling).Active != 0;
  bool floor = ToolButtons(BtnDrawFloor).Active != 0;
  int32_t wall_cell = wall ? WallGrid(x, y) : 0;
  int32_t ceiling_cell = ceiling ? CeilingGrid(x, y) : 0;
  int32_t floor_cell = floor ? FloorGrid(x, y) : 0;
  for (int i = TextureList.lo; i <= TextureList.hi; ++i) {
    int32_t handle = TextureList(i).Handle;
    if (handle >= -1) continue;
    if (wall && handle == wall_cell) result = number_text_i32(i);
    if (ceiling && handle == ceiling_cell) result = number_text_i32(i);
    if (floor && handle == floor_cell) result = number_text_i32(i);
  }
  return result;
}
