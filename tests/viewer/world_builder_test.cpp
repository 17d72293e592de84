// Wall classification by neighbours, and the quads the builders append.
#include "tests/viewer/viewer_test_support.h"

namespace {

// Fixture for wall codes and the quads built for them.
class WorldBuilder : public ViewerTest {};

// One case: a picture, the cell to classify, and the code expected for it.
struct CodeCase {
  const char* what;
  std::vector<std::string> picture;
  int x, y;
  float code;
};

// Codes 1 to 8 stand for no neighbour, left, above, right, below, above and below, left and right,
// and all four. Any other mix, such as a corner or a T, gives 1. Cells in the outer rows and
// columns always give 1, but a neighbour standing in an edge column still counts.
TEST_F(WorldBuilder, NeighbourCodesFollowTheFourNeighbours) {
  const CodeCase cases[] = {
      {"alone", {".....", ".....", "..#..", ".....", "....."}, 2, 2, 1},
      {"left only", {".....", ".....", ".##..", ".....", "....."}, 2, 2, 2},
      {"above only", {".....", "..#..", "..#..", ".....", "....."}, 2, 2, 3},
      {"right only", {".....", ".....", "..##.", ".....", "....."}, 2, 2, 4},
      {"below only", {".....", ".....", "..#..", "..#..", "....."}, 2, 2, 5},
      {"above and below", {".....", "..#..", "..#..", "..#..", "....."}, 2, 2, 6},
      {"left and right", {".....", ".....", ".###.", ".....", "....."}, 2, 2, 7},
      {"enclosed", {".....", "..#..", ".###.", "..#..", "....."}, 2, 2, 8},
      {"corner piece", {".....", ".....", "..##.", "..#..", "....."}, 2, 2, 1},
      {"T piece", {".....", ".....", ".###.", "..#..", "....."}, 2, 2, 1},
      {"column 1 with walls in 0 and 2", {".....", "###..", "....."}, 1, 1, 7},
      {"first column", {".....", "##...", "....."}, 0, 1, 1},
      {"first row", {".#.", ".#.", "...", "..."}, 1, 0, 1},
      {"last column", {"......", "....##", "......"}, 5, 1, 1},
      {"last row", {"...", "...", ".#.", ".#."}, 1, 3, 1},
      {"narrow map", {"###", "###"}, 1, 1, 1},
      // Only 1 is a wall and only 0 is none: any other value matches no pattern.
      {"left neighbour holding 2", {".....", ".....", ".2#..", ".....", "....."}, 2, 2, 1},
      {"enclosed, one side holding 2", {".....", "..#..", ".##2.", "..#..", "....."}, 2, 2, 1},
  };
  // Each picture replaces the whole grid, so the cases do not affect one another.
  for (const CodeCase& c : cases) {
    WallsFromPicture(c.picture);
    EXPECT_EQ(WallNeighbourCode(WallFlagGrid, c.x, c.y), c.code) << c.what;
  }
}

TEST_F(WorldBuilder, VertexCountsFollowTheCode) {
  // The table is indexed by code and slot 0 is unused. Four faces make 16 vertices, three faces
  // make 12, two faces make 8, and code 8 builds nothing.
  const int counts[] = {0, 16, 12, 12, 12, 12, 8, 8, 0};
  int expected_upper = 0;
  for (int code = 1; code <= 8; ++code) {
    const int cells_before = array_ubound(CellTable);
    // X is set to the code so that each cell stands at a different position.
    BuildWallCell(float(code), 4, -20, float(code));
    expected_upper += counts[code];
    EXPECT_EQ(array_ubound(VertexTable), expected_upper) << "code " << code;
    // Code 8, a wall enclosed on all four sides, adds no cell record.
    EXPECT_EQ(array_ubound(CellTable), cells_before + (code == 8 ? 0 : 1)) << "code " << code;
  }
  // The ranges follow each other without gaps, from vertex 1 to the table's end.
  int next = 1;
  // Each record's FirstVertex must follow the previous record's LastVertex.
  for (int c = 1; c <= array_ubound(CellTable); ++c) {
    EXPECT_EQ(CellTable(c).FirstVertex, next);
    next = CellTable(c).LastVertex + 1;
  }
  EXPECT_EQ(next - 1, array_ubound(VertexTable));
}

TEST_F(WorldBuilder, CodeOneHasAllFourFacesWithZFacesFromLowX) {
  BuildWallCell(3, 7, -20, 1);
  ExpectQuad(1, {2.5f, -2, 7.5f}, {3.5f, -2, 7.5f}, {2.5f, 2, 7.5f}, {3.5f, 2, 7.5f});  // +Z
  ExpectQuad(5, {2.5f, -2, 6.5f}, {3.5f, -2, 6.5f}, {2.5f, 2, 6.5f}, {3.5f, 2, 6.5f});  // -Z
  ExpectQuad(9, {3.5f, -2, 7.5f}, {3.5f, -2, 6.5f}, {3.5f, 2, 7.5f}, {3.5f, 2, 6.5f});  // +X
  ExpectQuad(13, {2.5f, -2, 7.5f}, {2.5f, -2, 6.5f}, {2.5f, 2, 7.5f}, {2.5f, 2, 6.5f}); // -X
}

// For code 2 the Z faces list their corners from X 3.5 down to 2.5, the reverse of code 1.
TEST_F(WorldBuilder, OtherCodesRunTheirZFacesFromHighX) {
  BuildWallCell(3, 7, -20, 2);  // +Z, -Z, +X
  ExpectQuad(1, {3.5f, -2, 7.5f}, {2.5f, -2, 7.5f}, {3.5f, 2, 7.5f}, {2.5f, 2, 7.5f});
  ExpectQuad(5, {3.5f, -2, 6.5f}, {2.5f, -2, 6.5f}, {3.5f, 2, 6.5f}, {2.5f, 2, 6.5f});
  ExpectQuad(9, {3.5f, -2, 7.5f}, {3.5f, -2, 6.5f}, {3.5f, 2, 7.5f}, {3.5f, 2, 6.5f});
}

TEST_F(WorldBuilder, EachCodeGetsItsFacesInOrder) {
  // The plane of each face, told by the first corner of its quad.
  struct FaceOrder {
    float code;
    std::vector<char> faces;  // 'z' +Z, 'n' -Z, 'x' +X, 'w' -X
  };
  const FaceOrder orders[] = {{3, {'x', 'w', 'z'}}, {4, {'z', 'n', 'w'}}, {5, {'x', 'w', 'n'}},
                              {6, {'x', 'w'}},      {7, {'z', 'n'}}};
  for (const FaceOrder& o : orders) {
    ViewerReset();
    BuildWallCell(10, 20, -20, o.code);
    ASSERT_EQ(array_ubound(VertexTable), int(4 * o.faces.size()));
    // The first two corners of a quad lie in that face's plane, so checking them is enough to tell
    // which face it is.
    for (size_t f = 0; f < o.faces.size(); ++f) {
      const VertexRecord& a = VertexTable(int(4 * f + 1));
      const VertexRecord& b = VertexTable(int(4 * f + 2));
      switch (o.faces[f]) {
        case 'z': EXPECT_TRUE(a.Z == 20.5f && b.Z == 20.5f) << o.code << " face " << f; break;
        case 'n': EXPECT_TRUE(a.Z == 19.5f && b.Z == 19.5f) << o.code << " face " << f; break;
        case 'x': EXPECT_TRUE(a.X == 10.5f && b.X == 10.5f) << o.code << " face " << f; break;
        case 'w': EXPECT_TRUE(a.X == 9.5f && b.X == 9.5f) << o.code << " face " << f; break;
      }
    }
  }
}

// The floor sits at Y -2 and the ceiling at Y 2, with the ceiling's corners in reverse X order.
// Each vertex's Image holds the texture argument.
TEST_F(WorldBuilder, FloorAndCeilingSquares) {
  BuildFloorCell(4, 6, -30);
  BuildCeilingCell(4, 6, -31);
  ExpectQuad(1, {3.5f, -2, 6.5f}, {4.5f, -2, 6.5f}, {3.5f, -2, 5.5f}, {4.5f, -2, 5.5f});
  ExpectQuad(5, {4.5f, 2, 6.5f}, {3.5f, 2, 6.5f}, {4.5f, 2, 5.5f}, {3.5f, 2, 5.5f});
  EXPECT_EQ(VertexTable(1).Image, -30);
  EXPECT_EQ(VertexTable(5).Image, -31);
}

TEST_F(WorldBuilder, BuiltRecordsCarryTheirFixedFields) {
  BuildWallCell(2, 3, -16777216, 1);
  BuildFloorCell(5, 6, 0);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(CellTable(c).Y, 0.0f);
    // 0.70710677 is the square root of 0.5, half the diagonal of a unit cell.
    EXPECT_EQ(CellTable(c).Radius, 0.70710677f);
  }
  EXPECT_EQ(CellTable(1).X, 2.0f);
  EXPECT_EQ(CellTable(1).Z, 3.0f);
  for (int i = 1; i <= array_ubound(VertexTable); ++i) {
    const VertexRecord& v = VertexTable(i);
    EXPECT_EQ(v.TextureScale, 1.0f);
    const float transform[] = {v.YawAngle, v.PitchAngle,  v.RollAngle, v.YawRadius, v.PitchRadius,
                               v.RollRadius, v.ViewX, v.ViewY, v.YawZ, v.ViewZ};
    for (float f : transform) EXPECT_EQ(f, 0.0f);
  }
  // The largest hardware handle passes through the float unchanged; 0 is kept as 0.
  EXPECT_EQ(VertexTable(1).Image, -16777216);
  // A code 1 wall takes vertices 1 to 16, so vertex 17 is the floor's first.
  EXPECT_EQ(VertexTable(17).Image, 0);
}

TEST_F(WorldBuilder, SetVertexTextureCoversFirstToLastOnly) {
  // Appended vertices start with image 0 and scale 0, so any change comes from SetVertexTexture.
  for (int i = 0; i < 6; ++i) AppendVertex(0, 0, 0);
  // The range is inclusive: with first 2 and last 4, vertices 2, 3 and 4 change.
  SetVertexTexture(-9, 2, 4, 3);
  for (int i = 1; i <= 6; ++i) {
    const bool inside = i >= 2 && i <= 4;
    EXPECT_EQ(VertexTable(i).Image, inside ? -9 : 0) << i;
    EXPECT_EQ(VertexTable(i).TextureScale, inside ? 3.0f : 0.0f) << i;
  }
  SetVertexTexture(-5, 5, 4, 1);  // First above Last: nothing
  EXPECT_EQ(VertexTable(5).Image, 0);
  EXPECT_TRUE(error_log().empty());
}

}  // namespace
