// Runs of wall cells and their links to the cell records, and the viewer's spare routines.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include "tests/mapfile/map_test_support.h"
#include "tests/viewer/viewer_test_support.h"

namespace {

// Fixture for the run scanner. The tests show that after a scan, entries 0 to n-1 of SegmentTable
// hold the n runs and entry n holds whatever the scan was filling, so the upper bound that Runs
// returns equals the number of runs.
class WallSegments : public ViewerTest {
 protected:
  void Build() {
    array_redim(SegmentTable, 0, 0);
    BuildWallSegments(SegmentTable);
  }
  static int Runs() { return array_ubound(SegmentTable); }
};

// A run needs at least two wall cells next to each other in one row or one column. The cells at
// (1,1) and (2,2) touch only at a corner, so no run is made.
TEST_F(WallSegments, LoneWallsAndDiagonalsMakeNoRun) {
  WallsFromPicture({".....", ".#...", "..#..", "....."});
  Build();
  EXPECT_EQ(Runs(), 0);
  // The scan leaves the column of the last short run in the entry it was filling.
  EXPECT_EQ(SegmentTable(0).StartX, 2);
  EXPECT_EQ(SegmentTable(0).StartZ, 0);
}

// X is the picture's column and Z its row. The horizontal run (2,1)-(4,1) comes before the
// vertical run (1,3)-(1,4), although the vertical run lies further left.
TEST_F(WallSegments, RowsFirstThenColumns) {
  WallsFromPicture({"......", "..###.", "......", ".#....", ".#....", "......"});
  Build();
  ASSERT_EQ(Runs(), 2);
  const WallSegment& row = SegmentTable(0);
  EXPECT_EQ((std::vector<int>{row.StartX, row.StartZ, row.EndX, row.EndZ}),
            (std::vector<int>{2, 1, 4, 1}));
  const WallSegment& column = SegmentTable(1);
  EXPECT_EQ((std::vector<int>{column.StartX, column.StartZ, column.EndX, column.EndZ}),
            (std::vector<int>{1, 3, 1, 4}));
}

// Row 0 holds four walls and column 0 holds three, yet no run is found, because the scan starts at
// index 1 in both directions.
TEST_F(WallSegments, TheFirstColumnAndRowAreNeverScanned) {
  WallsFromPicture({"####", "#...", "#...", "...."});
  Build();
  EXPECT_EQ(Runs(), 0);
}

// The picture is 5 wide, so this run reaches the last column, index 4, and is closed with EndX 4.
TEST_F(WallSegments, ARunToTheLastColumnEndsThere) {
  WallsFromPicture({".....", "..###", "....."});
  Build();
  ASSERT_EQ(Runs(), 1);
  EXPECT_EQ(SegmentTable(0).EndX, 4);
}

// Cell records 1 to 3 are the walls at X 1, 2 and 3. The ceiling at (3,1) becomes record 4, and
// the end's link goes to it rather than to wall record 3. The start at (1,1) has only record 1.
TEST_F(WallSegments, EndsLinkToTheLastRecordAtTheirCell) {
  WallsFromPicture({".....", ".###.", "....."});
  BuildWallCell(1, 1, -20, 4);
  BuildWallCell(2, 1, -20, 7);
  BuildWallCell(3, 1, -20, 2);
  BuildCeilingCell(3, 1, -21);  // built after the walls: the end's link goes to it
  Build();
  ASSERT_EQ(Runs(), 1);
  EXPECT_EQ(SegmentTable(0).StartCell, 1);
  EXPECT_EQ(SegmentTable(0).EndCell, 4);
}

TEST_F(WallSegments, LinksMatchAScanOfEveryCellAgainstEverySegment) {
  // A fixed seed makes the five random maps the same on every run.
  std::mt19937 random(99);
  for (int map = 0; map < 5; ++map) {
    ViewerReset();
    const int w = 10 + int(random() % 40), h = 10 + int(random() % 40);
    std::vector<std::string> picture(h, std::string(w, '.'));
    for (auto& row : picture)
      for (char& c : row) c = random() % 2 ? '#' : '.';
    WallsFromPicture(picture);
    // Three passes can put several floor records on one position, so the cross-check also covers
    // the rule that the last record wins.
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (random() % 3 == 0) BuildFloorCell(float(x), float(y), -20);
    Build();
    for (int s = 0; s <= array_ubound(SegmentTable); ++s) {
      int start = 0, end = 0;
      const WallSegment& seg = SegmentTable(s);
      // Walking the records in order and overwriting keeps the highest matching index. If no
      // record matches, the expected link stays 0.
      for (int c = 0; c <= array_ubound(CellTable); ++c) {
        if (CellTable(c).X == float(seg.StartX) && CellTable(c).Z == float(seg.StartZ)) start = c;
        if (CellTable(c).X == float(seg.EndX) && CellTable(c).Z == float(seg.EndZ)) end = c;
      }
      EXPECT_EQ(seg.StartCell, start) << "map " << map << " segment " << s;
      EXPECT_EQ(seg.EndCell, end) << "map " << map << " segment " << s;
    }
  }
}

// The map-folder fixture supplies a scratch working folder for the files written here, and the
// viewer tables are reset after it.
class SpareRoutines : public MapFolderTest {
 protected:
  void SetUp() override {
    MapFolderTest::SetUp();
    ViewerReset();
  }
};

// Alpha is read as the top byte. The first pixel's key colour leaves alpha 0, while one component
// at 199 keeps the second pixel opaque. A handle at or below HARDWARE_FIRST is a hardware image.
TEST_F(SpareRoutines, LoadTextureWithKeyClearsLightPixels) {
  const Handle image = image_new(2, 1);
  dest_set(image);
  pixel_set(0, 0, 0xFFC8D0FF);  // every component from 200 up
  pixel_set(1, 0, 0xFFC7FFFF);  // red 199
  image_save("k.png", image, 0, 0, 1, 0);
  const Handle keyed = LoadTextureWithKey("k.png");
  EXPECT_LE(keyed, HARDWARE_FIRST);
  EXPECT_EQ(pixel_get(keyed, 0, 0) >> 24, 0u);
  EXPECT_EQ(pixel_get(keyed, 1, 0) >> 24, 255u);
}

TEST_F(SpareRoutines, LoadTextureWithKeyReportsAFileThatWillNotLoadOnce) {
  WriteFile("junk.png", "not an image");
  // The log is cleared for each path, so each failure must add exactly one ERR_INVALID_HANDLE
  // entry and return handle 0.
  for (const char* path : {"missing.png", "junk.png"}) {
    error_log_clear();
    EXPECT_EQ(LoadTextureWithKey(path), 0) << path;
    ASSERT_EQ(error_log().size(), 1u) << path;
    EXPECT_EQ(error_log()[0].number, ERR_INVALID_HANDLE) << path;
  }
}

// WrapValue takes its arguments by reference and leaves high and value multiplied by 1000. The
// result wraps into the span from low to high, for example 1.5 gives 0.5, -0.25 gives 0.75, and 1
// gives 0.
TEST_F(SpareRoutines, WrapValueScalesItsArgumentsAndWraps) {
  const struct {
    float low, high, value, result;
  } cases[] = {{0, 1, 0.5f, 0.5f}, {0, 1, 1.5f, 0.5f}, {0, 1, -0.25f, 0.75f}, {0, 1, 0, 0},
               {0, 1, 1, 0}};
  for (const auto& c : cases) {
    float low = c.low, high = c.high, value = c.value;
    EXPECT_FLOAT_EQ(WrapValue(low, high, value), c.result) << c.value;
    EXPECT_EQ(high, c.high * 1000);
    EXPECT_EQ(value, c.value * 1000);
  }
}

TEST_F(SpareRoutines, DumpCellsWritesOneLinePerRecord) {
  BuildWallCell(2, 3, -20, 1);
  DumpCells();
  // Record 0 is written first, with all zeros. Record 1 follows as X 2, Y 0, Z 3, then its vertex
  // range 1 to 16, each line ending in CRLF.
  EXPECT_EQ(ReadFile("PoleV.txt"), " 0 , 0 , 0  0  0 \r\n 2 , 0 , 3  1  16 \r\n");
}

TEST_F(SpareRoutines, SmallGeometricHelpers) {
  BuildFloorCell(10, 10, -20);
  PosX = -10, PosZ = -69;
  // Against a cell at (10,10), the boundary of IsCellNear lies between PosZ -69 and -70.
  EXPECT_EQ(IsCellNear(1), 1.0f);
  PosZ = -70;
  EXPECT_EQ(IsCellNear(1), 0.0f);

  const Handle canvas = image_new(20, 20);
  screen_set(canvas);
  dest_set(canvas);
  color_set_foreground(0xFF00FF00);
  // At distance 5 with limit 10 the falloff is 0.5 and the foreground colour is plotted. At
  // distance 10 with limit 9 it is 0 and nothing is drawn.
  EXPECT_FLOAT_EQ(FalloffAt(0, 0, 3, 4, 10), 0.5f);
  EXPECT_EQ(pixel_get(canvas, 3, 4), 0xFF00FF00u);
  EXPECT_EQ(FalloffAt(0, 0, 6, 8, 9), 0.0f);
  EXPECT_EQ(pixel_get(canvas, 6, 8) >> 24, 0u);

  // The run covers row 1 from column 2 to 6. The value 100 comes back once the eye is past both
  // ends of the run and off its row.
  array_redim(SegmentTable, 0, 0);
  SegmentTable(0) = {2, 1, 6, 1, 0, 0};
  EyeX = 5, EyeZ = 5;  // within the run's columns
  EXPECT_FLOAT_EQ(SegmentDistance(0), 5.0f);
  EyeX = 8;  // beyond both its columns and its row
  EXPECT_EQ(SegmentDistance(0), 100.0f);
}

// The checks measure each corner from the cell's centre against its Radius, so every rotation must
// keep the corners on that circle.
TEST_F(SpareRoutines, CellRotationsTurnVerticesOnTheCellsCircle) {
  BuildFloorCell(3, 4, -20);  // corners at (2.5, 4.5), (3.5, 4.5), (2.5, 3.5), (3.5, 3.5)
  RotateCellXZ(1, float(std::numbers::pi / 2));
  EXPECT_NEAR(VertexTable(1).X, 3.5, 1e-5);  // (-0.5, +0.5) turns to (+0.5, +0.5)
  EXPECT_NEAR(VertexTable(1).Z, 4.5, 1e-5);
  // A turn in the XZ plane leaves the height unchanged.
  EXPECT_EQ(VertexTable(1).Y, -2.0f);
  RotateCellXY(1, 0.3f);
  RotateCellYZ(1, 0.7f);
  const CellRecord& c = CellTable(1);
  for (int i = 1; i <= 4; ++i) {
    const VertexRecord& v = VertexTable(i);
    EXPECT_NEAR(std::hypot(v.Y - c.Y, v.Z - c.Z), c.Radius, 1e-5) << i;
  }
}

// The box is six quads of four vertices each, giving 24 vertices. They are stored with image 0 and
// scale 10, and no cell record points at them.
TEST_F(SpareRoutines, BuildBoxAppendsSixUntexturedQuadsAndNoCell) {
  BuildBox(0, 0, 0, 1, 2, 3);
  EXPECT_EQ(array_ubound(VertexTable), 24);
  EXPECT_EQ(array_ubound(CellTable), 0);
  for (int i = 1; i <= 24; ++i) {
    EXPECT_EQ(VertexTable(i).Image, 0);
    EXPECT_EQ(VertexTable(i).TextureScale, 10.0f);
  }
  EXPECT_EQ(VertexTable(8).Z, 3.0f);   // second quad at Z2
  EXPECT_EQ(VertexTable(24).X, 0.0f);  // last quad at X1
}

// The marker is a 100 by 100 hardware image whose centre is argb_pack(255, 0, 0, 90). Making it
// must leave the draw destination as it was.
TEST_F(SpareRoutines, MakeMarkerImageIsATranslucentRedSquare) {
  screen_set(image_new(20, 20));
  const Handle before = dest_get();
  const Handle marker = MakeMarkerImage();
  EXPECT_LE(marker, HARDWARE_FIRST);
  EXPECT_EQ(image_width(marker), 100);
  EXPECT_EQ(image_height(marker), 100);
  EXPECT_EQ(pixel_get(marker, 50, 50), argb_pack(255, 0, 0, 90));
  EXPECT_EQ(dest_get(), before);
}

}  // namespace
