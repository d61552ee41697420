// Entities that CAD programs fill, through the exploder: wide LWPOLYLINE and POLYLINE segments,
// SOLID and TRACE, solid hatches with islands by their style, pattern hatches, and --no-fills.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/converter_screen.h"
#include "prep/drawing_text.h"
#include "prep/entity_paths.h"
#include "prep/fills.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;
using testing::Pairs;
using testing::shapesOf;

using testing::only;

// Only the parsed values are taken; the texts that a Point2 also carries play no part in the
// measurements.
Vec2 at(const Point2& p) { return {p.x.value, p.y.value}; }
// Half the cross product of two sides; the absolute value makes the result the same for either
// turn of the corners.
double areaOf(const SolidShape& s) { return std::abs(cross(at(s.b) - at(s.a), at(s.c) - at(s.a))) / 2; }
// The centroid lies inside any triangle that has an area, so the hole checks use it as the sample
// point of a piece.
Vec2 centreOf(const SolidShape& s) { return (1.0 / 3) * (at(s.a) + at(s.b) + at(s.c)); }

// Areas are simply added, so two overlapping triangles count twice and push the sum above the
// expected area. Each call also checks every solid with fillStaysInside, and a failure there is
// recorded without stopping the sum.
double filledArea(const std::vector<Shape>& shapes) {
  double area = 0;
  for (const SolidShape& s : only<SolidShape>(shapes)) {
    EXPECT_TRUE(fillStaysInside(s));
    area += areaOf(s);
  }
  return area;
}

ExplodeOptions withoutFills() {
  ExplodeOptions options;
  options.fills = false;
  return options;
}

// A square hatch path as a closed polyline path with the given flags.
Pairs squarePath(double x0, double y0, double x1, double y1, int flags) {
  // Bit 2 marks a polyline path and is always set here, so flags of 0 still give 92 = 2. With 72 =
  // 0 the vertices carry no bulge, 73 = 1 closes the path, and 93 must match the four corners
  // written after it.
  return {{92, std::to_string(2 | flags)}, {72, "0"}, {73, "1"}, {93, "4"},
          {10, std::to_string(x0)}, {20, std::to_string(y0)}, {10, std::to_string(x1)}, {20, std::to_string(y0)},
          {10, std::to_string(x1)}, {20, std::to_string(y1)}, {10, std::to_string(x0)}, {20, std::to_string(y1)},
          {97, "0"}};
}

// Three nested squares 300, 200 and 100 across, as a hatch of the given fill and style.
Pairs nestedHatch(int solid, int style, const Pairs& pattern = {}) {
  // 91 announces three paths and has to agree with the number of squares in the loop below.
  Pairs h{{0, "HATCH"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, solid ? "SOLID" : "ANSI31"},
          {70, std::to_string(solid)}, {71, "0"}, {91, "3"}};
  // The squares run from the outside in, 50 units apart on each side, so a ring 50 wide separates
  // each from the next.
  for (const Pairs& path : {squarePath(0, 0, 300, 300, kHatchPathExternal),
                            squarePath(50, 50, 250, 250, kHatchPathOutermost),
                            squarePath(100, 100, 200, 200, 0)})
    h.insert(h.end(), path.begin(), path.end());
  // The style comes after the boundary paths and the pattern lines come after the style, as the
  // DXF layout of a HATCH has them.
  h.insert(h.end(), {{75, std::to_string(style)}, {76, "1"}});
  h.insert(h.end(), pattern.begin(), pattern.end());
  return h;
}

TEST(WidePolylines, ConstantAndVertexWidthsFillTheirOutline) {
  // A 200 x 20 band of constant width, and a POLYLINE whose default width a vertex overrides.
  const auto light = shapesOf(drawingWith({{0, "LWPOLYLINE"}, {90, "2"}, {70, "0"}, {43, "20"},
                                           {10, "0"}, {20, "0"}, {10, "200"}, {20, "0"}}));
  // The band is expected whole, 4000 square units, so the tolerance only allows for rounding.
  EXPECT_NEAR(filledArea(light), 200 * 20, 1e-6);
  // A line here would mean that the centre line was kept beside the fill, or that part of the band
  // was covered by lines instead of triangles.
  EXPECT_TRUE(only<LineShape>(light).empty());
  const auto heavy = shapesOf(drawingWith({{0, "POLYLINE"}, {66, "1"}, {70, "0"}, {40, "20"}, {41, "20"},
                                           {0, "VERTEX"}, {10, "0"}, {20, "0"}, {40, "40"}, {41, "0"},
                                           {0, "VERTEX"}, {10, "200"}, {20, "0"},
                                           {0, "SEQEND"}}));
  // The first segment tapers from 40 to 0: a triangle of 200 x 40 / 2, less the thin tip
  // that is covered by lines instead.
  EXPECT_GT(filledArea(heavy), 0.8 * 4000);
  // Together the two bounds accept 3200 to 4000: the tip may be missing, but the fill may not go
  // beyond the taper.
  EXPECT_LE(filledArea(heavy), 4000 + 1e-6);
}

TEST(WidePolylines, NoFillsKeepsTheCentreLine) {
  const auto shapes = shapesOf(drawingWith({{0, "LWPOLYLINE"}, {90, "2"}, {70, "0"}, {43, "20"},
                                            {10, "0"}, {20, "0"}, {10, "200"}, {20, "0"}}),
                               withoutFills());
  // An assertion and not an expectation, since the next line indexes the first shape.
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<LineShape>(shapes[0]));
}

// Each bulge of 1 is a half circle, and the closed flag lets the second one run back from (200,0)
// to (0,0). The centre line is therefore a full circle of radius 100, with half the width, 20, on
// either side.
TEST(WidePolylines, ADonutIsFilledAroundItsHole) {
  // Radius 100, width 40: the ring from 80 to 120 about (100, 0).
  const auto shapes = shapesOf(drawingWith({{0, "LWPOLYLINE"}, {90, "2"}, {70, "1"}, {43, "40"},
                                            {10, "0"}, {20, "0"}, {42, "1"},
                                            {10, "200"}, {20, "0"}, {42, "1"}}));
  // 8000 pi, about 25,133, so the fill has to reach about 20,106.
  const double ring = kPi * (120 * 120 - 80 * 80);
  EXPECT_GT(filledArea(shapes), 0.8 * ring);
  EXPECT_LT(filledArea(shapes), ring);
  // A narrow triangle with two corners on the inner rim and one on the outer has its centroid
  // about (80 + 80 + 120) / 3 = 93 from the centre, well clear of 80.
  for (const SolidShape& s : only<SolidShape>(shapes))
    EXPECT_GT(length(centreOf(s) - Vec2{100, 0}), 80) << "a piece in the hole";
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The style is written as group 75 of the hatch.
struct HatchStyleCase {
  std::string name;
  int style;
  double area;  // filled by the style
};

class SolidHatches : public ::testing::TestWithParam<HatchStyleCase> {};

TEST_P(SolidHatches, FillByTheirStyleAndLeaveTheIslandsOpen) {
  const HatchStyleCase& c = GetParam();
  const auto shapes = shapesOf(drawingWith(nestedHatch(1, c.style)));
  // The boundaries are straight, so the area is exact but for rounding: 60,000, 50,000 and 90,000
  // for styles 0, 1 and 2.
  EXPECT_NEAR(filledArea(shapes), c.area, 1e-6);
  EXPECT_TRUE(only<LineShape>(shapes).empty()) << "big enough to fill whole";
  for (const SolidShape& s : only<SolidShape>(shapes)) {
    const Vec2 p = centreOf(s);
    // The open area is the 200 square, from which style 0 takes back the 100 square. A centroid at
    // (150,150) is thus allowed in style 0 and counted as in the hole in style 1; style 2 has no
    // hole and is exempted below.
    const bool inHole = p.x > 50 && p.x < 250 && p.y > 50 && p.y < 250 &&
                        !(c.style == 0 && p.x > 100 && p.x < 200 && p.y > 100 && p.y < 200);
    EXPECT_TRUE(c.style == 2 || !inHole) << "a piece in the hole at " << p.x << "," << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SolidHatches,
    ::testing::Values(HatchStyleCase{"NormalFillsTheIslandInTheHole", 0, 90000 - 40000 + 10000},
                      HatchStyleCase{"OuterLeavesTheInnerIslandOpen", 1, 90000 - 40000},
                      HatchStyleCase{"IgnoreFillsTheOutermostBoundary", 2, 90000}),
    [](const ::testing::TestParamInfo<HatchStyleCase>& param) { return param.param.name; });

// A right triangle with legs of 1 unit. Its three vertices give three lines, the third coming from
// the closed flag.
TEST(SolidHatches, TooSmallToFillKeepsItsBoundary) {
  const auto shapes = shapesOf(drawingWith(
      {{0, "HATCH"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {91, "1"},
       {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"},
       {10, "1"}, {20, "1"}, {97, "0"}, {75, "0"}, {76, "1"}}));
  EXPECT_TRUE(only<SolidShape>(shapes).empty());
  EXPECT_EQ(only<LineShape>(shapes).size(), 3u);
}

TEST(PatternHatches, LinesOfTheirPatternWithinTheArea) {
  // One family at 45 degrees, 10 apart across, dashed 8 on, 4 off; style 1 leaves the inner
  // island open.
  const double across = 10;
  // The offset in 45 and 46 is (-7.07, 7.07), at right angles to the 45 degree lines and 10 long.
  // 79 announces the two dash lengths that follow, where a positive 49 is drawn and a negative one
  // is a gap.
  const Pairs pattern{{52, "0"}, {41, "1"}, {77, "0"}, {78, "1"},
                      {53, "45"}, {43, "0"}, {44, "0"}, {45, std::to_string(-across / std::sqrt(2.0))},
                      {46, std::to_string(across / std::sqrt(2.0))}, {79, "2"}, {49, "8"}, {49, "-4"},
                      {98, "0"}};
  const auto shapes = shapesOf(drawingWith(nestedHatch(0, 1, pattern)));
  const auto lines = only<LineShape>(shapes);
  ASSERT_GT(lines.size(), 100u);
  // About 50,000 / 10 = 5000 units of pattern line cross the area, and 8 of every 12 are drawn, so
  // the sum should come near 3333, give or take 250.
  double drawn = 0;
  for (const LineShape& l : lines) {
    const Vec2 a = at(l.from), b = at(l.to);
    const double piece = length(b - a);
    // Only an upper limit, because a dash cut by the boundary is shorter than 8.
    EXPECT_LE(piece, 8 + 1e-6) << "a dash longer than the pattern's";
    // Equal signed differences hold for a dash written in either direction.
    EXPECT_NEAR((b - a).x, (b - a).y, 1e-6) << "at 45 degrees";
    const Vec2 middle = 0.5 * (a + b);
    const bool inHole = middle.x > 50 && middle.x < 250 && middle.y > 50 && middle.y < 250;
    EXPECT_FALSE(inHole) << middle.x << "," << middle.y;
    drawn += piece;
  }
  // The area (50,000) over the spacing, two thirds of it drawn.
  EXPECT_NEAR(drawn, 50000 / across * 8 / 12, 50000 / across * 0.05);
  EXPECT_TRUE(only<SolidShape>(shapes).empty());
}

TEST(PatternHatches, WithoutPatternLinesTheBoundaryStays) {
  const auto shapes = shapesOf(drawingWith(nestedHatch(0, 0)));
  // Three squares of four sides each: all the boundaries are kept, the islands' too.
  EXPECT_EQ(only<LineShape>(shapes).size(), 12u);
}

class FourCorners : public ::testing::TestWithParam<std::string> {};

// The corners come in zigzag order, with the third at (0,100) and the fourth at (100,100). Joined
// in the order given they would cross over, so the full 10,000 needs the triangles to share the
// diagonal from the second corner to the third.
TEST_P(FourCorners, AreTwoTrianglesThatFillTheQuadrilateral) {
  const auto shapes = shapesOf(drawingWith({{0, GetParam()}, {10, "0"}, {20, "0"}, {11, "100"},
                                            {21, "0"}, {12, "0"}, {22, "100"}, {13, "100"}, {23, "100"}}));
  const auto solids = only<SolidShape>(shapes);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_NEAR(filledArea(shapes), 100 * 100, 1e-9);
  EXPECT_EQ(solids[0].b.x.text, "100") << "untouched values keep the drawing's text";
}

// Without a name generator the cases are told apart by index, 0 for SOLID and 1 for TRACE.
INSTANTIATE_TEST_SUITE_P(Kinds, FourCorners, ::testing::Values("SOLID", "TRACE"));

}  // namespace
}  // namespace quilmar::prep
