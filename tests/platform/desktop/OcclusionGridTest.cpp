#include "platform/desktop/OcclusionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace crumble::desktop {
namespace {

std::vector<Vec2> Square(Vec2 min, Vec2 max) {
  return {min, Vec2(max.x, min.y), max, Vec2(min.x, max.y)};
}

// A 100 × 80 screen sampled every 4 pixels, with a solid square over [20, 60] × [20, 60] at depth 10.
class OcclusionGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.Reset(100, 80, 4);
    grid.AddConvex(Square(Vec2(20), Vec2(60)), 10.0f);
  }
  OcclusionGrid grid;
};

TEST_F(OcclusionGridTest, OnlyWhatIsWhollyBehindIsHidden) {
  const struct {
    const char* what;
    Vec2 min, max;
    float nearest;
    bool hidden;
  } cases[] = {
      {"inside, behind", Vec2(30), Vec2(50), 12.0f, true},
      {"inside, in front", Vec2(30), Vec2(50), 8.0f, false},
      {"inside, level with the solid's far side", Vec2(30), Vec2(50), 10.0f, false},
      {"reaching past an edge", Vec2(30), Vec2(70), 12.0f, false},
      {"beside it", Vec2(70, 20), Vec2(90, 60), 12.0f, false},
      {"smaller than the samples' spacing, inside", Vec2(40.5f), Vec2(41.5f), 12.0f, true},
      {"smaller than the spacing, just past the edge", Vec2(60.5f), Vec2(61.0f), 12.0f, false},
      {"off the screen", Vec2(-10), Vec2(10), 12.0f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(grid.Hidden(c.min, c.max, c.nearest), c.hidden) << c.what;
}

TEST_F(OcclusionGridTest, SolidsSideBySideHideWhatSpansThemButNotThroughAGap) {
  grid.AddConvex(Square(Vec2(60, 20), Vec2(90, 60)), 10.0f);  // touching the first on its right
  EXPECT_TRUE(grid.Hidden(Vec2(40, 30), Vec2(80, 50), 12.0f));
  grid.Reset(100, 80, 4);
  grid.AddConvex(Square(Vec2(20), Vec2(60)), 10.0f);
  grid.AddConvex(Square(Vec2(66, 20), Vec2(90, 60)), 10.0f);  // a gap wider than the spacing
  EXPECT_FALSE(grid.Hidden(Vec2(40, 30), Vec2(80, 50), 12.0f));
}

TEST_F(OcclusionGridTest, TheNearestSolidOverASampleCounts) {
  grid.AddConvex(Square(Vec2(25), Vec2(55)), 5.0f);       // nearer, over the middle
  grid.AddConvex(Square(Vec2(0), Vec2(100, 80)), 50.0f);  // far behind, over everything
  EXPECT_TRUE(grid.Hidden(Vec2(30), Vec2(50), 6.0f));
  EXPECT_FALSE(grid.Hidden(Vec2(10), Vec2(50), 20.0f)) << "part of it only behind the far solid";
  EXPECT_TRUE(grid.Hidden(Vec2(10), Vec2(50), 60.0f));
}

TEST_F(OcclusionGridTest, TheOutlineIsTheHullOfTheCornersInAnyOrder) {
  grid.Reset(100, 80, 4);
  // A triangle's corners repeated and shuffled, with one inside it: the triangle alone is solid.
  grid.AddConvex({Vec2(10, 70), Vec2(90, 70), Vec2(50, 30), Vec2(90, 70), Vec2(10, 70)}, 10.0f);
  EXPECT_TRUE(grid.Hidden(Vec2(45, 55), Vec2(55, 65), 12.0f));
  EXPECT_FALSE(grid.Hidden(Vec2(15, 35), Vec2(25, 45), 12.0f)) << "above its left slope";
  // Corners on one line cover nothing.
  grid.AddConvex({Vec2(0, 10), Vec2(50, 10), Vec2(100, 10)}, 1.0f);
  EXPECT_FALSE(grid.Hidden(Vec2(40, 8), Vec2(60, 12), 12.0f));
}

TEST_F(OcclusionGridTest, ATiltedHexagonCoversTheSamplesInsideItsOutline) {
  // A hexagon turned off the grid's axes, so each row of samples meets a different pair of its edges.
  grid.Reset(100, 80, 2);
  std::vector<Vec2> hexagon;
  const Vec2 centre(47.3f, 41.1f);
  for (int k = 0; k < 6; ++k) {
    const float a = 0.3f + static_cast<float>(k) * 3.14159265f / 3.0f;
    hexagon.push_back(centre + Vec2(std::cos(a) * 30.0f, std::sin(a) * 24.0f));
  }
  grid.AddConvex(hexagon, 10.0f);
  const auto side = [](Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  int inside = 0;
  for (int row = 0; row < grid.rows(); ++row)
    for (int column = 0; column < grid.columns(); ++column) {
      const Vec2 p((static_cast<float>(column) + 0.5f) * 2.0f, (static_cast<float>(row) + 0.5f) * 2.0f);
      float nearest = 1e9f;  // the sample's distance (scaled) to the nearest edge line, signed
      for (std::size_t i = 0; i < hexagon.size(); ++i) {
        const Vec2 a = hexagon[i], b = hexagon[(i + 1) % hexagon.size()];
        nearest = std::min(nearest, side(a, b, p) / glm::length(b - a));
      }
      if (std::abs(nearest) < 0.01f) continue;  // on an edge: either answer is fair
      inside += nearest > 0.0f;
      EXPECT_EQ(grid.Hidden(p, p, 12.0f), nearest > 0.0f) << "sample " << column << ", " << row;
    }
  EXPECT_GT(inside, 300);
}

TEST(ConvexCornersTest, ClosedConvexSolidsGiveEachCornerOnce) {
  // A unit cube as twelve triangles, counter-clockwise from outside.
  const Vec3 p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                           {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
  std::vector<Vec3> cube;
  for (const auto& f : faces) cube.insert(cube.end(), {p[f[0]], p[f[1]], p[f[2]], p[f[0]], p[f[2]], p[f[3]]});
  EXPECT_EQ(ConvexCorners(cube).size(), 8u);

  // The top pushed in at one corner makes a dent: not convex.
  std::vector<Vec3> dented = cube;
  for (Vec3& v : dented)
    if (v == Vec3(1, 1, 1)) v = Vec3(0.8f, 0.6f, 0.8f);
  EXPECT_TRUE(ConvexCorners(dented).empty());

  // The cube without its top is open: nothing.
  std::vector<Vec3> open(cube.begin(), cube.begin() + 24);
  open.insert(open.end(), cube.begin() + 30, cube.end());
  EXPECT_TRUE(ConvexCorners(open).empty());
}

}  // namespace
}  // namespace crumble::desktop
