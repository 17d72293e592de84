// The texture palette: window arithmetic, arrow boxes, slot clicks and what it draws.
#include "canvas_fixture.h"

namespace {

// Mirrors PaletteFirst, PaletteLast and PaletteSelected. The operators let EXPECT_EQ compare two
// windows and print them.
struct Window {
  int first, last, selected;
};
bool operator==(const Window& a, const Window& b) {
  return a.first == b.first && a.last == b.last && a.selected == b.selected;
}
std::ostream& operator<<(std::ostream& o, const Window& w) {
  return o << "{" << w.first << ", " << w.last << ", " << w.selected << "}";
}

Window Now() { return {PaletteFirst, PaletteLast, PaletteSelected}; }
void Set(Window w) {
  PaletteFirst = static_cast<int16_t>(w.first);
  PaletteLast = static_cast<int16_t>(w.last);
  PaletteSelected = static_cast<int16_t>(w.selected);
}

// A point inside the palette column, which spans x 930 to 1019 in the slot test below.
constexpr int kOverPalette[2] = {970, 300};
// Wheel toward the user moves the selection one entry down, and away moves it one up.
constexpr int kWheelToward = 1, kWheelAway = -1;

struct KeyCase {
  const char* name;
  int textures;
  Window start;
  int scan;   // 0: the wheel instead
  int wheel;
  Window expected;
};

// The window spans seven slots (last − first = 6). PgDn with 20 entries moves both ends and the
// selection by 6: {0,6,2} becomes {6,12,8}. With 10 entries (0 to 9), the last end is held at 9
// and the first end at 3, and the selection goes to 9. With 4 entries the window stays 0 to 3 and
// only the selection jumps to 3.
const KeyCase kKeyCases[] = {
    {"PgDn a whole page", 20, {0, 6, 2}, SCAN_PGDN, 0, {6, 12, 8}},
    {"PgDn near the end", 10, {0, 6, 2}, SCAN_PGDN, 0, {3, 9, 9}},
    {"PgDn short list", 4, {0, 3, 1}, SCAN_PGDN, 0, {0, 3, 3}},
    {"PgUp a whole page", 20, {12, 18, 14}, SCAN_PGUP, 0, {6, 12, 8}},
    {"PgUp near the start", 20, {3, 9, 5}, SCAN_PGUP, 0, {0, 6, 0}},
    {"PgUp short list", 3, {0, 2, 2}, SCAN_PGUP, 0, {0, 2, 0}},
    {"End long list", 20, {0, 6, 2}, SCAN_END, 0, {13, 19, 19}},
    {"End three textures", 3, {0, 2, 0}, SCAN_END, 0, {0, 2, 2}},
    {"Home", 20, {10, 16, 12}, SCAN_HOME, 0, {0, 6, 0}},
    {"Home short list", 4, {0, 3, 3}, SCAN_HOME, 0, {0, 3, 0}},
    {"Down inside the window", 20, {0, 6, 2}, SCAN_DOWN, 0, {0, 6, 3}},
    {"Down past the window", 20, {0, 6, 6}, SCAN_DOWN, 0, {1, 7, 7}},
    {"Down at the list's end", 10, {3, 9, 9}, SCAN_DOWN, 0, {3, 9, 9}},
    {"Up past the window", 20, {3, 9, 3}, SCAN_UP, 0, {2, 8, 2}},
    {"Up at the list's start", 20, {0, 6, 0}, SCAN_UP, 0, {0, 6, 0}},
    {"wheel toward the user", 20, {0, 6, 2}, 0, kWheelToward, {0, 6, 3}},
    {"wheel away from the user", 20, {0, 6, 2}, 0, kWheelAway, {0, 6, 1}},
    {"other keys do nothing", 20, {0, 6, 2}, SCAN_LEFT, 0, {0, 6, 2}},
};

class PaletteKeyTest : public CanvasTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(PaletteKeyTest, MovesTheWindowOverThePaletteColumn) {
  const KeyCase& c = GetParam();
  LoadedList(c.textures);
  Set(c.start);
  // The mouse is placed over the palette on every row. Rows without a key use its wheel value
  // instead.
  Mouse(kOverPalette[0], kOverPalette[1], 0, c.wheel);
  if (c.scan != 0) Key(c.scan);
  MapScreen();
  EXPECT_EQ(Now(), c.expected);
  EXPECT_EQ(CurrentTexture, TextureList(c.expected.selected).Handle);
}

INSTANTIATE_TEST_SUITE_P(Keys, PaletteKeyTest, testing::ValuesIn(kKeyCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Wheel and keys are ignored on the canvas, left of the column at x 940, and above it at y 5. The
// window is unchanged after three frames.
TEST_F(CanvasTest, KeysAndWheelElsewhereLeaveThePalette) {
  LoadedList(20);
  Set({0, 6, 2});
  Mouse(400, 300, 0, kWheelToward);
  MapScreen();
  Mouse(940, 300);  // the click strip, but left of the palette column
  Key(SCAN_DOWN);
  MapScreen();
  Mouse(970, 5);  // above the palette column
  Key(SCAN_PGDN);
  MapScreen();
  EXPECT_EQ(Now(), (Window{0, 6, 2}));
}

TEST_F(CanvasTest, HeldUpArrowStepsOncePerFrameAndWaits) {
  LoadedList(20);
  Set({3, 9, 5});
  // (970, 30) is the up arrow box. Held, it steps once per frame: 5 to 4 inside the window, then
  // 3, then 2, which pulls the first end to 2. The three frames add 0.3 s on the headless clock.
  Mouse(970, 30, 1);
  const double start = headless::clock();
  MapScreen();
  EXPECT_EQ(Now(), (Window{3, 9, 4}));
  MapScreen();
  MapScreen();
  EXPECT_EQ(Now(), (Window{2, 8, 2}));
  EXPECT_NEAR(headless::clock() - start, 0.3, 1e-6);
}

TEST_F(CanvasTest, HeldDownArrowMovesTheWindowAtItsEnd) {
  LoadedList(20);
  Set({0, 6, 6});
  // (970, 630) is the down arrow box. Stepping from 6 to 7 passes the window's end, so both ends
  // move by one.
  Mouse(970, 630, 1);
  MapScreen();
  EXPECT_EQ(Now(), (Window{1, 7, 7}));
}

TEST_F(CanvasTest, ArrowBoxHighlightsUnderTheMouseWithoutStepping) {
  LoadedList(20);
  Set({0, 6, 2});
  Mouse(970, 630);
  MapScreen();
  EXPECT_EQ(Now(), (Window{0, 6, 2}));
  // With no button held, the box under the mouse is lit with white at alpha 0x3C, and the up box
  // stays plain.
  EXPECT_EQ(Pixel(960, 640), Blended(kPanel, 0x3CFFFFFF));
  EXPECT_EQ(Pixel(960, 30), kPanel);
}

struct SlotRow {
  int x, y, selected;  // -1: unchanged
};

// Slot bands run down the column, with rows between them that choose nothing. Slot 0 covers y 87
// to 154 and slot 1 covers 157 to 225, and so on to slot 6 at 578. The x range is 930 to 1019.
// With the first end at 7, slot n selects 7 + n.
TEST_F(CanvasTest, SlotRowsChooseAndRowsBetweenDoNot) {
  const SlotRow rows[] = {
      {970, 86, -1},  {970, 87, 0},   {970, 154, 0},  {970, 155, -1}, {970, 156, -1},
      {970, 157, 1},  {970, 225, 1},  {970, 226, -1}, {970, 229, 2},  {970, 296, -1},
      {970, 299, 3},  {970, 367, -1}, {970, 368, 4},  {970, 436, -1}, {970, 440, 5},
      {970, 507, -1}, {970, 509, 6},  {970, 578, 6},  {970, 579, -1}, {929, 300, -1},
      {930, 300, 3},  {1019, 300, 3}, {1020, 300, -1}};
  LoadedList(20);
  for (const SlotRow& r : rows) {
    Set({7, 13, 10});
    Mouse(r.x, r.y, 1);
    MapScreen();
    const int expected = r.selected < 0 ? 10 : 7 + r.selected;
    EXPECT_EQ(PaletteSelected, expected) << "at " << r.x << ", " << r.y;
    // The release frame makes each row a fresh press.
    Mouse(r.x, r.y, 0);
    MapScreen();
  }
}

TEST_F(CanvasTest, DraggingAlongThePaletteFollowsTheMouse) {
  LoadedList(10);
  Set({0, 6, 0});
  Mouse(970, 100, 1);
  MapScreen();
  EXPECT_EQ(PaletteSelected, 0);
  // Holding the button and moving to y 400, inside slot 4's band, selects entry 4 without a new
  // press.
  Mouse(970, 400, 1);
  MapScreen();
  EXPECT_EQ(PaletteSelected, 4);
}

// Entry 0 empty, 1 loaded, 2 failed to load, 3 and 4 loaded: entry 3 is drawn in slot 1.
class PackedPaletteTest : public CanvasTest {
 protected:
  // Entries 1 to 4 are appended after entry 0, and entry 2 is the one that failed to load. Entries
  // 1, 3 and 4 are therefore drawn in slots 0, 1 and 2, at y 120, 190 and 260 (a 70-pixel step).
  void SetUp() override {
    CanvasTest::SetUp();
    one_ = Solid(0xFF112233);
    three_ = Solid(0xFF445566);
    four_ = Solid(0xFF778899);
    Entry(one_);
    Entry(-1);
    Entry(three_);
    Entry(four_);
    Set({0, 6, 1});
  }
  Handle one_ = 0, three_ = 0, four_ = 0;
};

TEST_F(PackedPaletteTest, LoadedEntriesAreDrawnPackedWithTheirNumbers) {
  MapScreen();
  EXPECT_EQ(Pixel(975, 120), 0xFF112233u);
  EXPECT_EQ(Pixel(975, 190), 0xFF445566u);
  EXPECT_EQ(Pixel(975, 260), 0xFF778899u);
  EXPECT_EQ(Pixel(975, 330), kPanel);
  // " 3" is written at (930, 165): its digit lies in the cell at x 938 .. 945.
  int white = 0;
  // Counts white pixels in the 8 by 8 text cell of the digit.
  for (int y = 165; y < 173; ++y)
    for (int x = 938; x < 946; ++x) white += Pixel(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white, 0);
}

TEST_F(PackedPaletteTest, ASlotClickSelectsTheTextureDrawnThere) {
  // The slot is mapped through the packed order: slot 1 gives entry 3, not first + 1.
  Mouse(975, 190, 1);
  MapScreen();
  EXPECT_EQ(PaletteSelected, 3);
  EXPECT_EQ(CurrentTexture, three_);
  Mouse(975, 260, 1);
  MapScreen();
  EXPECT_EQ(PaletteSelected, 4);
  EXPECT_EQ(CurrentTexture, four_);
}

TEST_F(PackedPaletteTest, AQuickClickOnASlotSelects) {
  // A press and release queued in one frame still select.
  Mouse(975, 260, 1);
  Mouse(975, 260, 0);
  MapScreen();
  EXPECT_EQ(PaletteSelected, 4);
}

TEST_F(PackedPaletteTest, AnEmptySlotChoosesNothing) {
  // Slot 3 has no loaded entry behind it, so the selection and the texture stay as they were.
  Mouse(975, 330, 1);
  MapScreen();
  EXPECT_EQ(PaletteSelected, 1);
  EXPECT_EQ(CurrentTexture, one_);
}

TEST_F(PackedPaletteTest, TheHighlightMarksTheSlotOfTheSelectedTexture) {
  PaletteSelected = 3;
  MapScreen();
  EXPECT_EQ(Pixel(929, 190), 0xFFFFFF00u);  // slot 1, where entry 3 is drawn
  EXPECT_NE(Pixel(929, 330), 0xFFFFFF00u);
  EXPECT_NE(Pixel(929, 260), 0xFFFFFF00u);
}

// With only the empty entry, the texture is 0, slot 0 is highlighted at x 929, and slot 0's area
// is all panel colour.
TEST_F(CanvasTest, OnlyTheEmptyEntryDrawsNothingAndHighlightsSlotZero) {
  Set({0, 6, 0});
  MapScreen();
  EXPECT_EQ(CurrentTexture, 0);
  EXPECT_EQ(Pixel(929, 120), 0xFFFFFF00u);
  for (int y = 95; y < 146; y += 5)
    for (int x = 930; x <= 1000; x += 5) EXPECT_EQ(Pixel(x, y), kPanel) << x << ", " << y;
}

TEST_F(CanvasTest, SelectionPastTheListIsClampedAndWindowFollowsIt) {
  LoadedList(5);
  Set({8, 14, 12});  // the list lost entries since the last frame
  // The first frame clamps the selection to the last entry, 4. The next frame brings both ends of
  // the window onto 4, so the window holds a single slot.
  MapScreen();
  EXPECT_EQ(PaletteSelected, 4);
  EXPECT_EQ(CurrentTexture, TextureList(4).Handle);
  MapScreen();
  EXPECT_EQ(Now(), (Window{4, 4, 4}));
}

TEST_F(CanvasTest, AnAddedTextureStaysInViewAndSelected) {
  LoadedList(12);
  Set({0, 6, 2});
  MapScreen();
  // What "Add Texture" does to the window after appending entry 12.
  const Handle added = Solid(0xFF123456);
  // Entry returns 12 here, the index after the twelve entries 0 to 11. The window becomes {6, 12,
  // 12}.
  const int index = Entry(added);
  PaletteSelected = static_cast<int16_t>(index);
  PaletteLast = static_cast<int16_t>(index);
  PaletteFirst = static_cast<int16_t>(index - 6);
  for (int frame = 0; frame < 3; ++frame) {
    MapScreen();
    EXPECT_EQ(Now(), (Window{6, 12, 12}));
    EXPECT_EQ(CurrentTexture, added);
    // Slot 6 of a window whose first entry is 6 is entry 12. It is drawn at y 95 + 70 × 6 + 25 =
    // 540.
    EXPECT_EQ(Pixel(975, 95 + 70 * 6 + 25), 0xFF123456u);
  }
}

}  // namespace
