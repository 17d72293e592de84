// The viewer program: start-up, then one loop without a frame limit that rebuilds the
// visible set, takes mouse look and one typed key, tests for walls and draws the frame,
// and sleeps while the picture cannot change.
#include <cmath>
#include <cstring>

#include "viewer/viewer.h"

std::string DefaultMapPath = "map/b003.map";
float OldPosX = 0, OldPosZ = 0, LookAheadX = 0, LookAheadZ = 0, ProbeColumn = 0, ProbeRow = 0;
int16_t PointerHomeX = 0, PointerHomeY = 0;
Array1<WallSegment> SegmentTable;

namespace {

int ScreenWidth = 0, ScreenHeight = 0;
// Until the loop has taken a mouse event after the pointer was centred, mouse_x and
// mouse_y say nothing about the pointer; mouse look then sees it at its home.
bool MouseEventSeen = false;

constexpr float TwoPi = 6.2831855f;
constexpr float PitchLimit = 1.0471976f;  // pi / 3
constexpr double HalfPi = 1.5707963267948966;

std::string ExtendedKey(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

void StepPosition(double cos_part, double sin_part) {
  PosZ = static_cast<float>(PosZ + cos_part);
  PosX = static_cast<float>(PosX - sin_part);
}

// A step toward the screen centre: the pointer goes back home whenever it left it.
float MouseStep(int position, int home) {
  if (position == home) return 0.0f;
  mouse_move(PointerHomeX, PointerHomeY);
  return position < home ? -0.3f : 0.3f;
}

bool ProbeInsideGrid() {
  return ProbeColumn >= array_lbound(WallFlagGrid, 1) && ProbeColumn <= array_ubound(WallFlagGrid, 1) &&
         ProbeRow >= array_lbound(WallFlagGrid, 2) && ProbeRow <= array_ubound(WallFlagGrid, 2);
}

}  // namespace

void ViewerReset() {
  array_redim(SegmentTable, 0, 0);
  array_redim(CellTable, 0, 0);
  grid_redim(WallFlagGrid, 0, 0, 0, 0);
  array_redim(VertexTable, 0, 0);
  array_redim(VisibleSet, 0, 0);
  BuildCellIndex();
  EyeX = 0, EyeY = 0, EyeZ = -1;
  PosX = -5, PosZ = -5;
  Yaw = 0, Pitch = 0, Roll = 0;
  OldPosX = 0, OldPosZ = 0, LookAheadX = 0, LookAheadZ = 0, ProbeColumn = 0, ProbeRow = 0;
  MapColumns = 0, MapRows = 0;
  PointerHomeX = 0, PointerHomeY = 0;
  MouseEventSeen = false;
}

std::string MapPathFromCommandLine(const std::string& line) {
  if (line.empty()) return DefaultMapPath;
  if (string_lower(string_right(line, 4)) == ".map") return "map/" + line;
  return "map/" + line + ".map";
}

void ViewerStartUp() {
  ViewerReset();
  ScreenWidth = desktop_width();
  ScreenHeight = desktop_height();
  screen_set(image_new(ScreenWidth, ScreenHeight));
  EyeX = 0, EyeY = 0, EyeZ = -1;
  while (mouse_poll()) {
  }
  fullscreen_set();
  mouse_move(ScreenWidth / 2.0, ScreenHeight / 2.0);
  PointerHomeX = to_i16(ScreenWidth / 2.0);
  PointerHomeY = to_i16(ScreenHeight / 2.0);
  mouse_hide();
  LoadWorld(MapPathFromCommandLine(command_line()));
  display_order_set();
  PosX = -5, PosZ = -5;
}

float MouseStepX() { return MouseStep(MouseEventSeen ? mouse_x() : PointerHomeX, PointerHomeX); }

float MouseStepY() { return MouseStep(MouseEventSeen ? mouse_y() : PointerHomeY, PointerHomeY); }

void ApplyTypedKey(const std::string& key) {
  if (key == ExtendedKey(SCAN_UP)) {
    StepPosition(std::cos(double(Yaw)) / 2, std::sin(double(Yaw)) / 2);
  } else if (key == ExtendedKey(SCAN_DOWN)) {
    StepPosition(-std::cos(double(Yaw)) / 2, -std::sin(double(Yaw)) / 2);
  } else if (key == ExtendedKey(SCAN_RIGHT)) {
    StepPosition(std::cos(Yaw + HalfPi), std::sin(Yaw + HalfPi));
  } else if (key == ExtendedKey(SCAN_LEFT)) {
    StepPosition(-std::cos(Yaw + HalfPi), -std::sin(Yaw + HalfPi));
  } else if (key == "A" || key == "a") {
    Pitch = static_cast<float>(Pitch - 0.02);
  } else if (key == "Z" || key == "z") {
    Pitch = static_cast<float>(Pitch + 0.02);
  } else if (key == "S" || key == "s") {
    Roll = static_cast<float>(Roll - 0.02);
  } else if (key == "X" || key == "x") {
    Roll = static_cast<float>(Roll + 0.02);
  } else if (key == std::string(1, char(27))) {
    program_halt();
  }
}

void CollisionTest() {
  const float ahead = 0.7f;
  if (OldPosX > PosX) LookAheadX = -ahead;
  if (PosX > OldPosX) LookAheadX = ahead;
  if (OldPosZ > PosZ) LookAheadZ = -ahead;
  if (PosZ > OldPosZ) LookAheadZ = ahead;
  ProbeColumn = std::ceil(std::fabs(PosX + LookAheadX));
  ProbeRow = std::ceil(std::fabs(PosZ + LookAheadZ));
  if (ProbeColumn > MapColumns) {
    ProbeColumn = MapColumns;
    PosX = OldPosX;
  }
  if (ProbeRow > MapRows) {
    ProbeRow = MapRows;
    PosZ = OldPosZ;
  }
  // A map of negative size leaves the clamped probe outside the grid: nothing to walk on.
  if (!ProbeInsideGrid() || WallFlagGrid(int(ProbeColumn), int(ProbeRow)) != 0) {
    PosX = OldPosX;
    PosZ = OldPosZ;
  }
}

void DrawVisibleSet() {
  PLACE();
  const int32_t last = array_ubound(VisibleSet);
  for (int32_t j = 1; j + 3 <= last; j += 4) {
    const VertexRecord& a = VisibleSet(j);
    if (a.Image == 0) continue;
    const VertexRecord& b = VisibleSet(j + 1);
    const VertexRecord& c = VisibleSet(j + 2);
    const VertexRecord& d = VisibleSet(j + 3);
    const double s = a.TextureScale == 0 ? 1.0 : a.TextureScale;
    const double w = image_width(a.Image) * s, h = image_height(a.Image) * s;
    triangle_map_3d(a.Image, 0, h, w, h, 0, 0, a.ViewX, a.ViewY, a.ViewZ, b.ViewX, b.ViewY,
                    b.ViewZ, c.ViewX, c.ViewY, c.ViewZ);
    triangle_map_3d(a.Image, w, h, 0, 0, w, 0, b.ViewX, b.ViewY, b.ViewZ, c.ViewX, c.ViewY,
                    c.ViewZ, d.ViewX, d.ViewY, d.ViewZ);
  }
}

void ViewerPass(bool first) {
  BuildVisibleSet();
  if (first) BuildWallSegments(SegmentTable);
  MeasureVisibleSet();
  if (std::fabs(Yaw) > TwoPi) Yaw = 0;
  OldPosZ = PosZ;
  OldPosX = PosX;
  if (TakeMouseEvents()) MouseEventSeen = true;
  Yaw = Yaw + MouseStepX() / 20.0f;
  Pitch = Pitch + MouseStepY() / 20.0f;
  if (Pitch > PitchLimit) Pitch = PitchLimit;
  if (Pitch < -PitchLimit) Pitch = -PitchLimit;
  ApplyTypedKey(key_read());
  if (close_requested()) program_halt();
  key_clear();
  if (PosX < 0 && PosZ < 0) CollisionTest();
  if (mouse_button(1)) Yaw = Yaw - 0.02f;
  if (mouse_button(2)) Yaw = Yaw + 0.02f;
  EyeZ = -PosZ;
  EyeX = -PosX;
  EyeY = 0;
  TurnVisibleSet();
  DrawVisibleSet();
  box_fill(0, ScreenHeight, ScreenWidth, ScreenHeight - 100, rgb_pack(50, 50, 0));
  frame_display();
}

bool SameCamera(const CameraState& a, const CameraState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

CameraState CameraNow() { return {EyeX, EyeY, EyeZ, PosX, PosZ, Yaw, Pitch, Roll}; }

// A pass draws what the camera left by the pass before shows. One that found the camera as it
// left it therefore drew the picture the next would draw again, held keys and buttons and all
// (a held key acts only by the presses it repeats, each new input): until input comes (a key
// typed, a button pressed or let go, the pointer moved, a close request) the loop sleeps. While
// the camera moves there is no rest and no limit: the pace is that of the passes.
void ViewerStep(bool first) {
  const CameraState before = CameraNow();
  ViewerPass(first);
  if (SameCamera(CameraNow(), before)) frame_rest_while_held(0);
}

void ViewerMain() {
  PLACE();
  ViewerStartUp();
  for (bool first = true;; first = false) ViewerStep(first);
}
