// Geometry to the six kinds, with the results worked out by hand: the object coordinate system,
// bulges, block transforms, arrays, non-uniform scale, ellipses, splines and MTEXT.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "prep/geometry.h"
#include "prep/mtext_format.h"
#include "prep/number_format.h"
#include "prep/nurbs.h"
#include "prep/drawing_text.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;
using testing::Pairs;
using testing::shapesOf;

// For results that differ from the hand-worked ones only by rounding. Checks that allow for
// approximation state their own tolerance.
constexpr double kExact = 1e-9;

using testing::only;

// Both coordinates are reported when both are off, but a failure shows the line in here, not the
// caller's. Callers assert the number of shapes before they index one.
void expectPoint(const Point2& p, double x, double y) {
  EXPECT_NEAR(p.x.value, x, kExact);
  EXPECT_NEAR(p.y.value, y, kExact);
}

// Only 230 is given, so the extrusion (0,0,-1) relies on 0 for the missing x and y. Its object x
// axis is (0,1,0) x (0,0,-1) = (-1,0,0), while y stays as it is, which takes (10,5) to (-10,5).
TEST(ObjectCoordinates, DownwardExtrusionMirrorsXAndTurnsTheArc) {
  const auto shapes = shapesOf(drawingWith({{0, "ARC"}, {10, "10"}, {20, "5"}, {40, "2"},
                                            {50, "0"}, {51, "90"}, {230, "-1"},
                                            {0, "CIRCLE"}, {10, "3"}, {20, "4"}, {40, "1"},
                                            {230, "-1"}}));
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 1u);
  expectPoint(arcs[0].centre, -10, 5);
  // OCS 0..90 counter-clockwise becomes world 90..180 with x mirrored.
  EXPECT_NEAR(arcs[0].startDegrees.value, 90, kExact);
  // An angle t becomes 180 - t, so 0 goes to 180 and 90 stays. Start and end have to change
  // places, or the arc would be the other three quarters.
  EXPECT_NEAR(arcs[0].endDegrees.value, 180, kExact);
  EXPECT_NEAR(arcs[0].radius.value, 2, kExact);
  const auto circles = only<CircleShape>(shapes);
  ASSERT_EQ(circles.size(), 1u);
  expectPoint(circles[0].centre, -3, 4);
}

TEST(ObjectCoordinates, ArbitraryAxisOfATiltedPlane) {
  // Extrusion (1,0,0): Ax = Z x N = (0,1,0), Ay = N x Ax = (0,0,1); an OCS point (2,3,5) is the
  // world point (5,2,3).
  const Vec2 p = objectPointToWorld({1, 0, 0}, {2, 3, 5});
  // The result is the plan view: 2 Ax + 3 Ay + 5 N = (5,2,3), with the world z of 3 dropped.
  EXPECT_NEAR(p.x, 5, kExact);
  EXPECT_NEAR(p.y, 2, kExact);
}

// A bulge is the tangent of a quarter of the sweep, so 1 means 180 degrees, and its sign gives the
// turn. It belongs to the segment that leaves its vertex, so the last vertex of this open polyline
// needs none.
TEST(Bulges, BothSignsGiveTheirHalfCircle) {
  const auto shapes = shapesOf(drawingWith({{0, "LWPOLYLINE"}, {90, "3"}, {70, "0"},
                                            {10, "0"}, {20, "0"}, {42, "1"},
                                            {10, "10"}, {20, "0"}, {42, "-1"},
                                            {10, "20"}, {20, "0"}}));
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 2u);
  // +1: counter-clockwise from (0,0) to (10,0) below the chord: 180 to 360 about (5,0).
  expectPoint(arcs[0].centre, 5, 0);
  EXPECT_NEAR(arcs[0].radius.value, 5, kExact);
  EXPECT_NEAR(arcs[0].startDegrees.value, 180, kExact);
  // The end may come back as 360 or as 0, which are the same direction; normalising accepts both.
  EXPECT_NEAR(normalisedDegrees(arcs[0].endDegrees.value), 0, kExact);
  // -1: clockwise from (10,0) to (20,0), above: 0 to 180 about (15,0).
  expectPoint(arcs[1].centre, 15, 0);
  // An ArcShape runs counter-clockwise, so the clockwise segment is stored with its ends
  // exchanged: it starts at (20,0), angle 0, and ends at (10,0), angle 180.
  EXPECT_NEAR(arcs[1].startDegrees.value, 0, kExact);
  EXPECT_NEAR(arcs[1].endDegrees.value, 180, kExact);
}

TEST(Bulges, QuarterBulgeAndClosedPolyline) {
  // Bulge tan(22.5 deg) is a quarter circle; the closing segment is a LINE.
  char quarter[32];
  // Seventeen significant digits carry a double through text and back unchanged.
  std::snprintf(quarter, sizeof quarter, "%.17g", std::tan(kPi / 8));
  // The vertex count, group 90, is left out, so the vertices have to be taken from the pairs
  // themselves.
  const auto shapes = shapesOf(drawingWith({{0, "LWPOLYLINE"}, {70, "1"},
                                            {10, "1"}, {20, "0"}, {42, quarter},
                                            {10, "0"}, {20, "1"}, {10, "0"}, {20, "0"}}));
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 1u);
  expectPoint(arcs[0].centre, 0, 0);
  // The chord from (1,0) to (0,1) is 1.41421 and the bulge b is 0.41421; the radius is chord x (1
  // + b^2) / (4b) = 1.
  EXPECT_NEAR(arcs[0].radius.value, 1, 1e-6);
  EXPECT_NEAR(arcs[0].startDegrees.value, 0, 1e-6);
  EXPECT_NEAR(arcs[0].endDegrees.value, 90, 1e-6);
  // The sides (0,1) to (0,0) and, from the closed flag, (0,0) to (1,0).
  EXPECT_EQ(only<LineShape>(shapes).size(), 2u);
}

// The base point (1,1) is not the origin, so a transform that forgot to subtract it would show in
// every position. The arc is centred on the base point and therefore lands exactly on the
// insertion point.
const Pairs kSquareBlock = {{0, "BLOCK"}, {2, "SQ"}, {10, "1"}, {20, "1"},
                            {0, "LINE"}, {10, "1"}, {20, "1"}, {11, "3"}, {21, "1"},
                            {0, "ARC"}, {10, "1"}, {20, "1"}, {40, "1"}, {50, "0"}, {51, "90"},
                            {0, "ENDBLK"}};

TEST(Blocks, RotationScaleAndBasePoint) {
  const auto shapes = shapesOf(drawingWith(
      {{0, "INSERT"}, {2, "SQ"}, {10, "10"}, {20, "20"}, {41, "2"}, {42, "2"}, {50, "90"}},
      kSquareBlock));
  const auto lines = only<LineShape>(shapes);
  ASSERT_EQ(lines.size(), 1u);
  // (1,1)-(3,1) less the base (1,1), doubled, turned a quarter, moved to (10,20).
  expectPoint(lines[0].from, 10, 20);
  // The far end step by step: (3,1) - (1,1) = (2,0), scaled to (4,0), turned to (0,4), moved to
  // (10,24).
  expectPoint(lines[0].to, 10, 24);
  // Equal scales keep a circle a circle, so the arc stays an ArcShape with its radius doubled and
  // 90 added to both angles.
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 1u);
  expectPoint(arcs[0].centre, 10, 20);
  EXPECT_NEAR(arcs[0].radius.value, 2, kExact);
  EXPECT_NEAR(arcs[0].startDegrees.value, 90, kExact);
  EXPECT_NEAR(arcs[0].endDegrees.value, 180, kExact);
}

TEST(Blocks, MirrorKeepsTheArcsTrueSweep) {
  // Only the x scale is given; the y scale and the rotation must fall back to 1 and 0.
  const auto shapes = shapesOf(drawingWith({{0, "INSERT"}, {2, "SQ"}, {10, "0"}, {20, "0"},
                                            {41, "-1"}}, kSquareBlock));
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 1u);
  // The quarter from 0 to 90 mirrored in x is the quarter from 90 to 180.
  EXPECT_NEAR(arcs[0].startDegrees.value, 90, kExact);
  // Mirroring sends 0 to 180 and leaves 90 where it is, so the old start becomes the new end.
  // Without that exchange the sweep would be 270 degrees.
  EXPECT_NEAR(arcs[0].endDegrees.value, 180, kExact);
}

// Two levels of blocks under an array. The inner insert draws SQ, and the second one names its own
// block, which must be skipped for the expansion to end.
TEST(Blocks, NestingMinsertAndCycles) {
  Pairs blocks = kSquareBlock;
  blocks.insert(blocks.end(), {{0, "BLOCK"}, {2, "OUTER"}, {10, "0"}, {20, "0"},
                               {0, "INSERT"}, {2, "SQ"}, {10, "100"}, {20, "0"},
                               {0, "INSERT"}, {2, "OUTER"}, {10, "5"}, {20, "5"},  // itself
                               {0, "ENDBLK"}});
  Report report;
  // The drawing is a temporary that is gone after this statement, so the checks below read the
  // shapes' values and not their texts, which point into it.
  const auto shapes = explode(
      buildDrawing(readGroupPairs(drawingWith(
          {{0, "INSERT"}, {2, "OUTER"}, {10, "0"}, {20, "1000"}, {70, "3"}, {71, "2"},
           {44, "10"}, {45, "50"}}, blocks))),
      {}, report);
  const auto lines = only<LineShape>(shapes);
  ASSERT_EQ(lines.size(), 6u);  // 3 columns x 2 rows
  // SQ's base point lands at (100,0) in OUTER, and the array's insertion point adds (0,1000).
  expectPoint(lines[0].from, 100, 1000);
  expectPoint(lines[1].from, 110, 1000);
  expectPoint(lines[2].from, 120, 1000);
  // Columns run faster than rows: the first three lines step by 10 in x, and the fourth starts the
  // second row, 50 higher.
  expectPoint(lines[3].from, 100, 1050);
  // The self-insert is met and counted once in each of the six array cells. The reason text is the
  // key, so it must match the exploder's wording exactly.
  EXPECT_EQ(report.kinds["INSERT"].skipped["INSERT in a block: its block inserts itself"], 6u);
}

TEST(Blocks, AnArrayBeyondTheBoundStopsBeforeExpanding) {
  Report report;
  ExplodeOptions options;
  // The array asks for 100 x 100 copies of a block with two shapes, 20,000 in all against a bound
  // of 1000.
  options.mostShapes = 1000;
  const std::string text = drawingWith(
      {{0, "INSERT"}, {2, "SQ"}, {70, "100"}, {71, "100"}, {44, "1"}, {45, "1"}}, kSquareBlock);
  EXPECT_THROW(explode(buildDrawing(readGroupPairs(text)), options, report), TooManyShapes);
}

// Neither the block's base point nor the insertion point is given; both must default to the
// origin, since the equation below is that of an ellipse centred there.
TEST(Blocks, NonUniformScaleMakesACircleAnEllipse) {
  ExplodeOptions options;
  options.tolerance = 0.001;
  const auto shapes = shapesOf(
      drawingWith({{0, "INSERT"}, {2, "C"}, {41, "2"}, {42, "1"}},
                  {{0, "BLOCK"}, {2, "C"}, {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"},
                   {0, "ENDBLK"}}),
      options);
  const auto lines = only<LineShape>(shapes);
  ASSERT_GT(lines.size(), 16u);
  for (const LineShape& line : lines) {
    // Halving x undoes the scale, so each vertex should fall on the unit circle. The tolerance of
    // 0.001 applies to the chords between vertices, not to the vertices, which explains the much
    // tighter limit.
    const double x = line.from.x.value / 2, y = line.from.y.value;
    EXPECT_NEAR(x * x + y * y, 1, 1e-9);  // every vertex on the ellipse x^2/4 + y^2 = 1
  }
}

TEST(Ellipses, FlattenedWithinTheTolerance) {
  const double tolerance = 0.01;
  // Centre, the two half axes as vectors, then the range of the parameter: one full turn of an
  // ellipse with half axes 10 and 4.
  const Conic ellipse{{0, 0}, {10, 0}, {0, 4}, 0, kTwoPi};
  const std::vector<Vec2> points = flattenConic(ellipse, tolerance);
  ASSERT_GT(points.size(), 8u);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    // The chord's midpoint lies within the tolerance of the curve (measured on the ellipse
    // through it, scaled back).
    const Vec2 m = 0.5 * (points[i] + points[i + 1]);
    // r is 1 on the ellipse and less inside it, where a chord's midpoint falls.
    const double r = std::sqrt(m.x * m.x / 100 + m.y * m.y / 16);
    // Scaling back by 10 is right at the ends of the long axis but overstates the gap by 10 / 4 =
    // 2.5 at the ends of the short one: 0.01 there gives 0.01 / 4 x 10 = 0.025.
    EXPECT_LE((1 - r) * 10, tolerance * 2.5);
  }
  // The parameter is counted from the major axis, here (0,3), which points up. The range 0 to pi
  // thus becomes 90 to 270 degrees, and the axis length gives the radius 3.
  const auto shapes = shapesOf(drawingWith({{0, "ELLIPSE"}, {10, "5"}, {20, "5"}, {11, "0"},
                                            {21, "3"}, {40, "1"}, {41, "0"}, {42, "3.14159265358979"}}));
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 1u);  // circular: an arc from 90 to 270
  EXPECT_NEAR(arcs[0].radius.value, 3, kExact);
  EXPECT_NEAR(arcs[0].startDegrees.value, 90, 1e-9);
  EXPECT_NEAR(arcs[0].endDegrees.value, 270, 1e-9);
}

TEST(Splines, EvaluatedAtKnownParameters) {
  // A clamped quadratic with control points (0,0) (1,2) (2,0): at t = 0.5 the point is (1,1).
  NurbsCurve bezier{2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}}, {1, 1, 1}};
  // Each curve goes through repaired before it is evaluated, and the test stops if the curve is
  // not accepted.
  ASSERT_TRUE(repaired(bezier));
  // At 0.5 the basis values are 1/4, 1/2 and 1/4, so x = 0.5 + 0.5 = 1 and y = 0.5 x 2 = 1.
  const Vec2 mid = evaluate(bezier, 0.5);
  EXPECT_NEAR(mid.x, 1, kExact);
  EXPECT_NEAR(mid.y, 1, kExact);
  // The rational quadratic with weights 1, 1/sqrt(2), 1 is a quarter of the unit circle.
  NurbsCurve quarter{2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1}};
  ASSERT_TRUE(repaired(quarter));
  // These points show that the weights are used: with equal weights t = 0.5 would give (0.75,
  // 0.75), whose squared length is 1.125 instead of 1.
  for (double t : {0.1, 0.25, 0.5, 0.8}) {
    const Vec2 p = evaluate(quarter, t);
    EXPECT_NEAR(p.x * p.x + p.y * p.y, 1, kExact) << t;
  }
  const Vec2 half = evaluate(quarter, 0.5);
  EXPECT_NEAR(half.x, std::sqrt(0.5), kExact);
  // A clamped cubic Bezier: the ends are the end control points, the middle is
  // (P0 + 3 P1 + 3 P2 + P3) / 8.
  NurbsCurve cubic{3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {3, 3}, {4, 0}}, {}};
  // This curve has no weights, which must be accepted and act as equal ones: the middle is ((0 + 3
  // + 9 + 4) / 8, (0 + 9 + 9 + 0) / 8) = (2, 2.25).
  ASSERT_TRUE(repaired(cubic));
  const Vec2 start = evaluate(cubic, 0), end = evaluate(cubic, 1), middle = evaluate(cubic, 0.5);
  EXPECT_NEAR(start.x, 0, kExact);
  EXPECT_NEAR(end.x, 4, kExact);
  EXPECT_NEAR(middle.x, 2, kExact);
  EXPECT_NEAR(middle.y, 2.25, kExact);
}

TEST(Splines, FitPointsOnlyPassThroughEveryPoint) {
  const std::vector<Vec2> fit{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  const std::vector<Vec2> points = throughFitPoints(fit, {}, {}, 0.001);
  for (const Vec2& f : fit) {
    bool met = false;
    // The fit points must be among the returned points to within kExact; passing by within the
    // flattening tolerance of 0.001 is not enough.
    for (const Vec2& p : points) met = met || (std::abs(p.x - f.x) < kExact && std::abs(p.y - f.y) < kExact);
    EXPECT_TRUE(met) << f.x << "," << f.y;
  }
  // Only fit points, groups 11 and 21, are given, with no control points or knots. Joining the
  // three straight would make two lines, so more than three shows a flattened curve.
  const auto shapes = shapesOf(drawingWith({{0, "SPLINE"}, {71, "3"}, {74, "3"},
                                            {11, "0"}, {21, "0"}, {11, "5"}, {21, "5"},
                                            {11, "10"}, {21, "0"}}));
  EXPECT_GT(only<LineShape>(shapes).size(), 3u);
}

std::vector<std::string> strippedLines(const std::u32string& contents) {
  std::vector<std::string> out;
  for (const std::u32string& line : mtextLines(contents)) {
    std::string ascii;
    // Characters beyond ASCII turn into question marks, so the comparisons do not depend on an
    // encoding.
    for (char32_t c : line) ascii += c < 128 ? static_cast<char>(c) : '?';
    out.push_back(ascii);
  }
  return out;
}

TEST(Mtext, FormattingCodesStripped) {
  using Lines = std::vector<std::string>;
  // Codes with an argument are removed up to their semicolon and the grouping braces disappear,
  // while \P starts a new line.
  EXPECT_EQ(strippedLines(U"\\A1;{\\C1;\\fArial|b1|i0;Red} plain\\Pnext"), (Lines{"Red plain", "next"}));
  EXPECT_EQ(strippedLines(U"\\H2.5x;big\\W0.8;\\Q15;\\T2;\\pxi1;x"), (Lines{"bigx"}));
  // All three stacking separators, ^, / and #, come out as a slash.
  EXPECT_EQ(strippedLines(U"\\S1^2; and \\S3/4; \\S5#6;"), (Lines{"1/2 and 3/4 5/6"}));
  // These switches take no argument. Looking for a semicolon after them would swallow the text
  // that follows.
  EXPECT_EQ(strippedLines(U"\\Lunder\\l \\Oover\\o \\Kstrike\\k"), (Lines{"under over strike"}));
  // The escaped backslash and braces are text and must survive, unlike the bare braces of a group;
  // the non-breaking space becomes a plain one.
  EXPECT_EQ(strippedLines(U"a\\~b \\\\ \\{x\\}"), (Lines{"a b \\ {x}"}));
  EXPECT_EQ(strippedLines(U"one^Jtwo^Ithree\\Xfour"), (Lines{"one", "two three", "four"}));
}

TEST(Mtext, OneTextPerLineDownFromTheTop) {
  // The text is split in the middle of a word, the 3 group holding the first part and the 1 group
  // the rest. They must be joined before the contents are cut into lines, or "second" would come
  // out in two pieces.
  const auto shapes = shapesOf(drawingWith({{0, "MTEXT"}, {10, "0"}, {20, "100"}, {40, "3"},
                                            {71, "1"}, {3, "first\\Pseco"}, {1, "nd\\Pthird"}}));
  const auto texts = only<TextShape>(shapes);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].bytes, "first");
  EXPECT_EQ(texts[1].bytes, "second");
  // Top-left attachment: baselines one height below the top, then 5/3 of the height apart.
  expectPoint(texts[0].at, 0, 97);
  // The step is 3 x 5/3 = 5, which takes the baseline from 97 to 92 and then to 87.
  expectPoint(texts[1].at, 0, 92);
  expectPoint(texts[2].at, 0, 87);
}

TEST(Skips, PaperSpaceHiddenLayersInvisibleAndBodies) {
  Report report;
  // A negative colour in 62 switches a layer off and bit 1 of 70 freezes it. One line names its
  // layer in lower case, so names must match regardless of case; the line on layer 0, which the
  // table does not list, is the one that is drawn.
  const std::string text = testing::dxfText(
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
       {0, "LAYER"}, {2, "OFF"}, {70, "0"}, {62, "-7"},
       {0, "LAYER"}, {2, "FROZEN"}, {70, "1"}, {62, "7"},
       {0, "ENDTAB"}, {0, "ENDSEC"},
       {0, "SECTION"}, {2, "ENTITIES"},
       {0, "LINE"}, {8, "OFF"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "LINE"}, {8, "frozen"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "LINE"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "LINE"}, {60, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "VIEWPORT"}, {0, "3DSOLID"}, {0, "ACAD_PROXY_ENTITY"},
       {0, "ENDSEC"}, {0, "EOF"}});
  const auto shapes = explode(buildDrawing(readGroupPairs(text)), {}, report);
  EXPECT_EQ(shapes.size(), 1u);
  // Read counts every LINE, skipped or not: one drawn, one invisible, two on hidden layers and one
  // in paper space.
  EXPECT_EQ(report.kinds["LINE"].read, 5u);
  EXPECT_EQ(report.kinds["LINE"].skipped["invisible"], 1u);
  EXPECT_EQ(report.kinds["LINE"].skipped["on a layer that is off or frozen"], 2u);
  EXPECT_EQ(report.kinds["LINE"].skipped["in paper space"], 1u);
  EXPECT_EQ(report.kinds["VIEWPORT"].skipped["not drawn"], 1u);
  EXPECT_EQ(report.kinds["3DSOLID"].skipped["solid or surface body"], 1u);
  EXPECT_EQ(report.kinds["ACAD_PROXY_ENTITY"].skipped["proxy entity"], 1u);
}

TEST(Hatches, BoundaryEdgesWithClockwiseArcs) {
  // The first path is a list of edges, a line and an arc whose 73 = 0 means clockwise. The second
  // is a closed polyline with 72 = 1, so every vertex carries a 42. The last 10 and 20 follow 98
  // and belong to a seed point, although they use the same codes as a vertex.
  const auto shapes = shapesOf(drawingWith(
      {{0, "HATCH"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {91, "2"},
       {92, "1"}, {93, "2"},
       {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
       {72, "2"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}, {73, "0"},
       {97, "0"},
       {92, "2"}, {72, "1"}, {73, "1"}, {93, "3"},
       {10, "5"}, {20, "5"}, {42, "0"}, {10, "6"}, {20, "5"}, {42, "0"}, {10, "6"}, {20, "6"}, {42, "0"},
       {97, "0"}, {75, "1"}, {76, "1"}, {98, "1"}, {10, "0.5"}, {20, "0.5"}}));
  const auto arcs = only<ArcShape>(shapes);
  ASSERT_EQ(arcs.size(), 1u);
  // Clockwise from 0 to -90 degrees, kept as 0 and 90: the counter-clockwise arc 270 to 360.
  EXPECT_NEAR(arcs[0].startDegrees.value, 270, kExact);
  EXPECT_NEAR(normalisedDegrees(arcs[0].endDegrees.value), 0, kExact);
  const auto lines = only<LineShape>(shapes);
  ASSERT_EQ(lines.size(), 4u);  // the line edge and the closed triangle; the seed point is no edge
  // The closing side of the triangle. Had the seed point been read as another vertex, this side
  // would not run from (6,6) straight back to (5,5).
  expectPoint(lines[3].from, 6, 6);
  expectPoint(lines[3].to, 5, 5);
}

TEST(Multilines, EachElementAlongTheMiter) {
  // Each vertex holds its position (11), direction (12) and miter (13), then one 74, 41 and 75
  // group for each of the two elements. The 41 value is the distance along the miter, so 0.5 along
  // (0,1) puts the first element at y = 0.5.
  const auto shapes = shapesOf(drawingWith({{0, "MLINE"}, {71, "1"}, {72, "2"}, {73, "2"},
                                            {11, "0"}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "0"},
                                            {13, "0"}, {23, "1"}, {74, "1"}, {41, "0.5"}, {75, "0"},
                                            {74, "1"}, {41, "-0.5"}, {75, "0"},
                                            {11, "10"}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "0"},
                                            {13, "0"}, {23, "1"}, {74, "1"}, {41, "0.5"}, {75, "0"},
                                            {74, "1"}, {41, "-0.5"}, {75, "0"}}));
  const auto lines = only<LineShape>(shapes);
  ASSERT_EQ(lines.size(), 2u);
  // The lines come in the order of the elements, +0.5 before -0.5.
  expectPoint(lines[0].from, 0, 0.5);
  expectPoint(lines[0].to, 10, 0.5);
  expectPoint(lines[1].from, 0, -0.5);
  expectPoint(lines[1].to, 10, -0.5);
}

TEST(Solids, FourCornersMakeTwoTriangles) {
  const auto shapes = shapesOf(drawingWith({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "10"},
                                            {21, "0"}, {12, "0"}, {22, "10"}, {13, "10"}, {23, "10"}}));
  const auto solids = only<SolidShape>(shapes);
  ASSERT_EQ(solids.size(), 2u);
  // The second triangle takes corners 2, 4 and 3, since a SOLID stores its last two corners
  // crosswise. It shares the diagonal from (10,0) to (0,10) with the first.
  expectPoint(solids[1].a, 10, 0);
  expectPoint(solids[1].b, 10, 10);
  expectPoint(solids[1].c, 0, 10);
  // Untouched values keep the drawing's own text.
  EXPECT_EQ(solids[0].b.x.text, "10");
}

}  // namespace
}  // namespace quilmar::prep
