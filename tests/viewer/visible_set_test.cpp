// Polar angles, which cells the visible set takes, and the camera transform.
#include <cmath>
#include <numbers>
#include <random>

#include "tests/viewer/viewer_test_support.h"

namespace {

constexpr double Pi = std::numbers::pi;

class VisibleSetTest : public ViewerTest {
 protected:
  // Whether the floor cell built at (x, z) ended up in the visible set.
  static bool Taken(float x, float z) {
    for (int i = 1; i <= array_ubound(VisibleSet); ++i)
      if (VisibleSet(i).X == x - 0.5f && VisibleSet(i).Z == z + 0.5f) return true;
    return false;
  }
  static void Eye(float x, float z, float yaw) {
    EyeX = x, EyeZ = z, PosX = -x, PosZ = -z, Yaw = yaw;
  }
};

TEST_F(VisibleSetTest, PolarAnglesOfTheEightDirections) {
  struct Case {
    float a, b;
    double angle;
  } cases[] = {{1, 1, Pi / 4},      {1, -1, 3 * Pi / 4}, {-1, -1, 5 * Pi / 4}, {-1, 1, 7 * Pi / 4},
               {0, 1, 2 * Pi},      {1, 0, Pi / 2},      {0, -1, Pi},         {-1, 0, 3 * Pi / 2}};
  for (const Case& c : cases) {
    const float r = std::sqrt(c.a * c.a + c.b * c.b);
    EXPECT_NEAR(PolarAngle(0, 0, c.a, c.b, r), c.angle, 1e-6) << c.a << "," << c.b;
  }
  EXPECT_TRUE(std::isnan(PolarAngle(3, 4, 3, 4, 0)));
}

TEST_F(VisibleSetTest, AxisPointsNeverGiveNotANumber) {
  // The radius of a point on an axis can round a hair below its one coordinate.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(-1000.0f, 1000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float a = along(random), b = along(random) * 1e-4f;
    const float r = std::sqrt(a * a + b * b);
    ASSERT_FALSE(std::isnan(PolarAngle(0, 0, a, b, r))) << a << " " << b;
  }
}

TEST_F(VisibleSetTest, EmptyWorldGivesOnlyTheDummyEntry) {
  BuildVisibleSet();
  EXPECT_EQ(array_ubound(VisibleSet), 0);
}

TEST_F(VisibleSetTest, InclusionByDistanceDepthAndSideways) {
  struct Case {
    float eye_x, eye_z, yaw, x, z;
    bool taken;
  } cases[] = {
      {5, 5.5f, 0, 5, 3, true},            // 2.5 ahead
      {5, 5.5f, 0, 5, 6, true},            // half a unit behind
      {5, 5.5f, 0, 5, 7, false},           // 1.5 behind
      {5, 5.5f, 0, 24, 5, true},           // 19 aside
      {5, 5.5f, 0, 26, 5, false},          // 21 aside
      {5, 5, float(Pi / 2), 40, 5, true},  // weighted 59.5
      {5, 5, float(Pi / 2), 41, 5, false}, // weighted 61.2
      {5, 70, 0, 5, 11, true},             // 59 ahead
      {5, 70, 0, 5, 10, false},            // 60 ahead
      {5, 5, 0, 5, 5, false},              // at the eye itself
  };
  for (const Case& c : cases) {
    ViewerReset();
    BuildFloorCell(c.x, c.z, -20);
    Eye(c.eye_x, c.eye_z, c.yaw);
    BuildVisibleSet();
    EXPECT_EQ(Taken(c.x, c.z), c.taken) << "eye " << c.eye_x << "," << c.eye_z << " yaw "
                                        << c.yaw << " cell " << c.x << "," << c.z;
  }
}

TEST_F(VisibleSetTest, CopiesWholeRangesInCellOrder) {
  BuildWallCell(5, 2, -20, 1);
  BuildFloorCell(5, 9, -21);  // behind: not taken
  BuildFloorCell(4, 3, -22);
  Eye(5, 5, 0);
  BuildVisibleSet();
  ASSERT_EQ(array_ubound(VisibleSet), 20);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(VisibleSet(i).X, VertexTable(i).X);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(VisibleSet(16 + i).Z, VertexTable(20 + i).Z);
  EXPECT_EQ(VisibleSet(17).Image, -22);
}

TEST_F(VisibleSetTest, ZeroAnglesGiveOffsetsFromTheEye) {
  AppendVertex(6, 2, 3);
  array_redim(VisibleSet, 0, 1);
  VisibleSet(1) = VertexTable(1);
  Eye(5, 5, 0);
  MeasureVisibleSet();
  TurnVisibleSet();
  EXPECT_NEAR(VisibleSet(1).ViewX, 1, 1e-5);
  EXPECT_NEAR(VisibleSet(1).ViewY, 2, 1e-5);
  EXPECT_NEAR(VisibleSet(1).ViewZ, -2, 1e-5);
}

TEST_F(VisibleSetTest, YawTurnsToTheRight) {
  AppendVertex(7, 0, 5);
  array_redim(VisibleSet, 0, 1);
  VisibleSet(1) = VertexTable(1);
  Eye(5, 5, float(Pi / 2));
  MeasureVisibleSet();
  TurnVisibleSet();
  EXPECT_NEAR(VisibleSet(1).ViewX, 0, 1e-5);
  EXPECT_NEAR(VisibleSet(1).ViewZ, -2, 1e-5);
}

TEST_F(VisibleSetTest, PitchAndRollTurnAboutTheEye) {
  AppendVertex(5, 0, 3);  // 2 ahead, at eye height
  array_redim(VisibleSet, 0, 1);
  VisibleSet(1) = VertexTable(1);
  Eye(5, 5, 0);
  Pitch = float(Pi / 2);  // tilted straight up: the point ahead drops below
  MeasureVisibleSet();
  TurnVisibleSet();
  EXPECT_NEAR(VisibleSet(1).ViewY, -2, 1e-5);
  EXPECT_NEAR(VisibleSet(1).ViewZ, 0, 1e-5);
  // Roll a quarter turn clockwise: the point below the eye moves to its left.
  Roll = float(Pi / 2);
  TurnVisibleSet();
  EXPECT_NEAR(VisibleSet(1).ViewX, -2, 1e-5);
  EXPECT_NEAR(VisibleSet(1).ViewY, 0, 1e-5);
}

TEST_F(VisibleSetTest, FarFromTheOriginTheTurnedOffsetsStayPrecise) {
  // Only the stored values are rounded to floats: a sum that turns a point back into an offset
  // from the eye is not rounded at the eye's magnitude on the way.
  const struct {
    float eye;
    float pitch;
  } cases[] = {{60000.5f, 0.3f}, {60000.5f, -0.7f}, {3000.25f, 0.45f}, {700000.5f, 0.2f}};
  for (const auto& c : cases) {
    ViewerReset();
    AppendVertex(c.eye, 0, c.eye - 2);  // 2 ahead at eye height
    array_redim(VisibleSet, 0, 1);
    VisibleSet(1) = VertexTable(1);
    Eye(c.eye, c.eye, 0);
    Pitch = c.pitch;
    MeasureVisibleSet();
    TurnVisibleSet();
    EXPECT_NEAR(VisibleSet(1).ViewZ, -2 * std::cos(double(c.pitch)), 2e-6) << c.eye;
    EXPECT_NEAR(VisibleSet(1).ViewY, -2 * std::sin(double(c.pitch)), 2e-6) << c.eye;
  }
}

TEST_F(VisibleSetTest, MeasureUsesThePositionBeforeTheMove) {
  AppendVertex(6, 0, 3);
  array_redim(VisibleSet, 0, 1);
  VisibleSet(1) = VertexTable(1);
  Eye(5, 5, 0);
  MeasureVisibleSet();
  // The walk moves the eye after the measure; the picture stays about the old eye.
  PosZ = -4.5f;
  EyeZ = 4.5f;
  TurnVisibleSet();
  EXPECT_NEAR(VisibleSet(1).ViewX, 1, 1e-5);
  EXPECT_NEAR(VisibleSet(1).ViewZ, -2, 1e-5);
}

// The plain scan of every cell, as the index must reproduce it.
void PlainVisibleSet(Array1<VertexRecord>& out) {
  array_redim(out, 0, 0);
  for (int c = 1; c <= array_ubound(CellTable); ++c) {
    const CellRecord& cell = CellTable(c);
    if (!CellIsVisible(cell)) continue;
    for (int v = cell.FirstVertex; v <= cell.LastVertex; ++v) {
      array_redim_preserve(out, array_ubound(out) + 1);
      out(array_ubound(out)) = VertexTable(v);
    }
  }
}

TEST_F(VisibleSetTest, IndexTakesExactlyThePlainScansCells) {
  std::mt19937 random(1234);
  for (int map = 0; map < 12; ++map) {
    ViewerReset();
    const int w = 20 + int(random() % 180), h = 20 + int(random() % 180);
    // Walls, then floors, then ceilings, row-major, as the map reader builds them; and on
    // some maps a few cells out of order, which the index must also keep in order.
    for (int pass = 0; pass < 3; ++pass)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (random() % 3 == 0) {
            if (pass == 0) BuildWallCell(float(x), float(y), -20, float(1 + random() % 8));
            if (pass == 1) BuildFloorCell(float(x), float(y), -21);
            if (pass == 2) BuildCeilingCell(float(x), float(y), -22);
          }
    if (map % 3 == 0)
      for (int k = 0; k < 30; ++k)
        BuildFloorCell(float(random() % w) + 0.25f, float(random() % h), -23);
    // Eyes on whole and half cells and yaws along the axes put cells exactly on the edges
    // of the depth and sideways tests; the others fall anywhere.
    const float fractions[] = {0.0f, 0.5f, 0.3f, 0.6f};
    const float axis_yaws[] = {0, float(Pi / 2), float(Pi), float(-Pi / 2)};
    for (int eye = 0; eye < 16; ++eye) {
      const float yaw = eye % 2 ? axis_yaws[random() % 4]
                                : float((random() % 1000) / 1000.0 * 4 * Pi - 2 * Pi);
      Eye(float(random() % (w + 40)) - 20.0f + fractions[random() % 4],
          float(random() % (h + 40)) - 20.0f + fractions[random() % 4], yaw);
      BuildVisibleSet();
      Array1<VertexRecord> plain;
      PlainVisibleSet(plain);
      ASSERT_EQ(array_ubound(VisibleSet), array_ubound(plain)) << "map " << map << " eye " << eye;
      for (int i = 1; i <= array_ubound(plain); ++i) {
        ASSERT_EQ(VisibleSet(i).X, plain(i).X) << i;
        ASSERT_EQ(VisibleSet(i).Z, plain(i).Z) << i;
        ASSERT_EQ(VisibleSet(i).Y, plain(i).Y) << i;
      }
    }
  }
}

TEST_F(VisibleSetTest, IndexTakesThePlainScansCellsFarFromTheOrigin) {
  // Where a float holds only whole numbers (and beyond), the exact tests round the turned
  // depth and side by up to a unit: what they take must still be taken.
  const struct {
    float x0, z0;
  } places[] = {{4, 8388620.0f}, {8388620.0f, 4}, {12582912.0f, 12582912.0f},
                {16777220.0f, 30}, {30, 33554440.0f}};
  for (const auto& p : places) {
    ViewerReset();
    const float step_x = p.x0 > 1e6f ? p.x0 * 0x1p-23f : 1, step_z = p.z0 > 1e6f ? p.z0 * 0x1p-23f : 1;
    for (int j = -4; j <= 4; ++j)
      for (int i = -4; i <= 4; ++i) BuildFloorCell(p.x0 + i * step_x, p.z0 + j * step_z, -20);
    for (int eye = 0; eye < 400; ++eye) {
      Eye(p.x0 + float(eye % 3 - 1) * step_x, p.z0 + float(eye / 3 % 3 - 1) * step_z,
          float(eye * 2 * Pi / 400));
      BuildVisibleSet();
      Array1<VertexRecord> plain;
      PlainVisibleSet(plain);
      ASSERT_EQ(array_ubound(VisibleSet), array_ubound(plain)) << p.x0 << "," << p.z0 << " eye " << eye;
      for (int i = 1; i <= array_ubound(plain); ++i) {
        ASSERT_EQ(VisibleSet(i).X, plain(i).X) << i;
        ASSERT_EQ(VisibleSet(i).Z, plain(i).Z) << i;
      }
    }
  }
}

TEST_F(VisibleSetTest, IndexFollowsCellsAddedAfterABuild) {
  BuildFloorCell(5, 3, -20);
  Eye(5, 5, 0);
  BuildVisibleSet();
  EXPECT_EQ(array_ubound(VisibleSet), 4);
  BuildFloorCell(4, 3, -20);
  BuildVisibleSet();
  EXPECT_EQ(array_ubound(VisibleSet), 8);
}

}  // namespace
