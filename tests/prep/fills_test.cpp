// Regions cut into triangles the converter fills safely: the area covered, holes and islands by
// the even-odd rule, no sliver filled, thin pieces covered by lines, and nothing beyond the
// region.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/converter_screen.h"
#include "prep/fills.h"
#include "prep/shapes.h"

namespace quilmar::prep {
namespace {

using Ring = std::vector<Vec2>;

Ring box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Ring circle(Vec2 centre, double radius, int corners) {
  Ring ring;
  for (int i = 0; i < corners; ++i) {
    const double t = kTwoPi * i / corners;
    ring.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
  }
  return ring;
}

double areaOf(const Triangle& t) { return std::abs(cross(t.b - t.a, t.c - t.a)) / 2; }

double ringArea(const Ring& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) twice += cross(ring[i], ring[(i + 1) % ring.size()]);
  return std::abs(twice) / 2;
}

SolidShape solidOf(const Triangle& t, const ScreenMap& screen) {
  const Vec2 a = screen.written(t.a), b = screen.written(t.b), c = screen.written(t.c);
  return {computedPoint(a.x, a.y), computedPoint(b.x, b.y), computedPoint(c.x, c.y)};
}

struct RegionCase {
  std::string name;
  std::vector<Ring> rings;
  double area;          // of the region by the even-odd rule
  double leastCovered;  // share of it that the safe triangles must fill
};

class FillRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(FillRegion, CoversTheRegionWithSafeTrianglesInsideIt) {
  const RegionCase& c = GetParam();
  const ScreenMap screen{2, -5, -5, true};
  const FillPieces pieces = fillRegion(c.rings, screen);
  double filled = 0;
  for (const Triangle& t : pieces.triangles) {
    EXPECT_TRUE(fillStaysInside(solidOf(t, screen))) << "a sliver is filled";
    EXPECT_TRUE(insideEvenOdd(c.rings, (1.0 / 3) * (t.a + t.b + t.c))) << "a piece outside the region";
    filled += areaOf(t);
  }
  // Boundaries simplified for the screen stray from the rings by under a pixel.
  EXPECT_LE(filled, c.area * 1.01);
  EXPECT_GE(filled, c.area * c.leastCovered);
  for (const Segment2& line : pieces.lines)
    EXPECT_TRUE(insideEvenOdd(c.rings, 0.5 * (line.from + line.to))) << "a covering line outside";
}

INSTANTIATE_TEST_SUITE_P(
    Regions, FillRegion,
    ::testing::Values(
        RegionCase{"Square", {box(0, 0, 40, 40)}, 1600, 1},
        RegionCase{"SquareWithAHole", {box(0, 0, 40, 40), box(10, 10, 30, 30)}, 1200, 1},
        RegionCase{"HoleGivenTheSameTurn", {box(0, 0, 40, 40), {{10, 10}, {10, 30}, {30, 30}, {30, 10}}}, 1200, 1},
        RegionCase{"IslandInTheHole",
                   {box(0, 0, 60, 60), box(10, 10, 50, 50), box(20, 20, 40, 40)}, 2400, 1},
        RegionCase{"TwoSeparateRegions", {box(0, 0, 20, 20), box(30, 0, 50, 20)}, 800, 1},
        RegionCase{"LShape", {{{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}}}, 700, 1},
        RegionCase{"DiscWithASquareHole", {circle({30, 30}, 25, 96), box(25, 25, 35, 35)},
                   kPi * 625 - 100, 0.9},
        RegionCase{"Annulus", {circle({30, 30}, 25, 96), circle({30, 30}, 15, 64)},
                   kPi * (625 - 225), 0.95}),
    [](const ::testing::TestParamInfo<RegionCase>& param) { return param.param.name; });

TEST(FillRegion, AThinBandIsCoveredByLinesAlongIt) {
  // 60 units long and 1.5 across: 3 written units, too thin for any fill to stay inside.
  const Ring band = box(0, 0, 60, 1.5);
  const FillPieces pieces = fillRegion(std::vector<Ring>{band}, ScreenMap{2, 0, 0, true});
  EXPECT_TRUE(pieces.triangles.empty());
  ASSERT_GE(pieces.lines.size(), 3u);
  EXPECT_LE(pieces.lines.size(), 4u);
  for (const Segment2& line : pieces.lines) {
    EXPECT_NEAR(line.from.y, line.to.y, 1e-9) << "along the band";
    EXPECT_NEAR(std::abs(line.to.x - line.from.x), 60, 1e-9);
  }
}

TEST(FillRegion, TooSmallToShowGivesItsBoundaryAlone) {
  const Ring tiny = box(0, 0, 0.5, 0.5);
  const FillPieces pieces = fillRegion(std::vector<Ring>{tiny}, ScreenMap{});
  EXPECT_TRUE(pieces.triangles.empty());
  EXPECT_TRUE(pieces.lines.empty());
  ASSERT_EQ(pieces.outlines.size(), 1u);
}

TEST(FillRegion, BeforeTheScreenIsKnownTheRingsComeBack) {
  const FillPieces pieces = fillRegion(std::vector<Ring>{box(0, 0, 10, 10)}, ScreenMap{1, 0, 0, false});
  EXPECT_TRUE(pieces.triangles.empty());
  ASSERT_EQ(pieces.outlines.size(), 1u);
  EXPECT_EQ(pieces.outlines[0].size(), 4u);
}

TEST(FillRegion, FewTrianglesForACircleOnTheScreen) {
  // A disc 60 pixels across, flattened far finer than a pixel: the screen needs few corners,
  // and only the thin caps along the rim are left to covering lines.
  const FillPieces pieces = fillRegion(std::vector<Ring>{circle({0, 0}, 30, 2000)}, ScreenMap{});
  EXPECT_LE(pieces.triangles.size() + pieces.lines.size(), 80u);
  double filled = 0;
  for (const Triangle& t : pieces.triangles) filled += areaOf(t);
  EXPECT_GE(filled, 0.8 * ringArea(circle({0, 0}, 30, 2000)));
}

TEST(EvenOdd, NestingDepthsAndSpans) {
  const std::vector<Ring> rings{box(0, 0, 60, 60), box(10, 10, 50, 50), box(20, 20, 40, 40)};
  EXPECT_EQ(nestingDepths(rings), (std::vector<int>{0, 1, 2}));
  const auto spans = insideSpans(rings, {0, 30}, {1, 0});
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_DOUBLE_EQ(spans[0].first, 0);
  EXPECT_DOUBLE_EQ(spans[0].second, 10);
  EXPECT_DOUBLE_EQ(spans[1].first, 20);
  EXPECT_DOUBLE_EQ(spans[1].second, 40);
  EXPECT_DOUBLE_EQ(spans[2].first, 50);
  EXPECT_DOUBLE_EQ(spans[2].second, 60);
}

}  // namespace
}  // namespace quilmar::prep
