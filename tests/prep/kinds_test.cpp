// The kinds drawn through a Pen that the six kinds do not cover directly: HELIX, MESH, LEADER,
// MULTILEADER, TOLERANCE; small drawings built here, read back as shapes or as pen calls.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>

#include "prep/drawing_text.h"
#include "prep/leader_lines.h"
#include "prep/mesh_edges.h"
#include "prep/multileader.h"
#include "prep/recording_pen.h"
#include "prep/tolerance_frame.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;
using testing::Pairs;
using testing::RecordingPen;
using testing::shapesOf;

// Builds small drawings from group code pairs and checks what each kind draws. Most tests turn
// pairs into an Entity with entityOf, hand it to one draw function and read the calls a
// RecordingPen has kept; the others go through the whole exploder with shapesOf and look at the
// shapes. The draw functions also report whether they drew, which the cases with nothing to draw
// rely on. Results are compared within this tolerance unless a test names a wider one.
constexpr double kClose = 1e-9;

// Gives a copy of the first entity; at(0) throws if the pairs yield none. The Drawing itself stays
// in a static deque, whose push_back leaves earlier elements in place, so whatever the copy may
// still refer to in its Drawing remains valid for later calls.
Entity entityOf(const Pairs& pairs) {
  static std::deque<Drawing> kept;
  kept.push_back(buildDrawing(readGroupPairs(drawingWith(pairs))));
  return kept.back().entities.at(0);
}

template <typename Kind>
std::size_t countOf(const std::vector<Shape>& shapes) {
  // holds_alternative gives a bool, which adds 1 for a shape of the wanted kind and 0 for another.
  std::size_t n = 0;
  for (const Shape& s : shapes) n += std::holds_alternative<Kind>(s);
  return n;
}

TEST(Helix, ItsSplineIsDrawnAndItsAxisIsNoControlPoint) {
  // A degree-1 spline from (0,0) to (4,0); the helix's axis points (10, 11, 12) lie far off.
  const auto shapes = shapesOf(drawingWith(
      {{0, "HELIX"}, {100, "AcDbSpline"}, {71, "1"}, {72, "4"}, {73, "2"}, {40, "0"}, {40, "0"},
       {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {10, "4"}, {20, "0"},
       {100, "AcDbHelix"}, {10, "100"}, {20, "100"}, {11, "200"}, {21, "0"}, {12, "0"}, {22, "1"},
       {40, "5"}, {41, "3"}}));
  // Without this the loop below would pass on an empty result.
  ASSERT_FALSE(shapes.empty());
  for (const Shape& s : shapes) {
    const auto* line = std::get_if<LineShape>(&s);
    ASSERT_NE(line, nullptr);
    // The control points end at x = 4 on y = 0. Were the 10/20 pair after AcDbHelix read as one
    // more, the curve would be pulled towards (100, 100) and fail here or on the next check.
    EXPECT_LE(line->to.x.value, 4 + kClose);
    EXPECT_NEAR(line->to.y.value, 0, kClose);
  }
}

TEST(Mesh, EachFaceEdgeOnceAndTheEdgeListWithoutFaces) {
  // Two quads side by side share one edge: 7 edges. Then a mesh without faces, two edges.
  const Pairs vertices{{92, "6"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"}, {30, "0"},
                       {10, "2"}, {20, "0"}, {30, "0"}, {10, "0"}, {20, "1"}, {30, "0"},
                       {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"}, {20, "1"}, {30, "0"}};
  Pairs withFaces{{0, "MESH"}, {91, "0"}};
  withFaces.insert(withFaces.end(), vertices.begin(), vertices.end());
  // The 93 count covers the whole face list, each face led by its number of corners: 2 x (1 + 4) =
  // 10. Both faces have the side between vertices 1 and 4, in opposite directions, so an edge must
  // be recognised whichever way it runs: 4 + 4 - 1 = 7 lines.
  withFaces.insert(withFaces.end(), {{93, "10"}, {90, "4"}, {90, "0"}, {90, "1"}, {90, "4"}, {90, "3"},
                                     {90, "4"}, {90, "1"}, {90, "2"}, {90, "5"}, {90, "4"},
                                     {94, "7"}, {90, "0"}, {90, "1"}});
  RecordingPen pen;
  EXPECT_TRUE(drawMeshEdges(entityOf(withFaces), pen));
  EXPECT_EQ(pen.lines.size(), 7u);

  Pairs edgesOnly{{0, "MESH"}};
  edgesOnly.insert(edgesOnly.end(), vertices.begin(), vertices.end());
  // Indices start at 0 and there are six vertices, so 0-5 runs from (0,0) to (2,1), while 9 in the
  // second edge is out of range. That edge is skipped and the mesh still counts as drawn.
  edgesOnly.insert(edgesOnly.end(), {{93, "0"}, {94, "2"}, {90, "0"}, {90, "5"}, {90, "1"}, {90, "9"}});
  RecordingPen second;
  EXPECT_TRUE(drawMeshEdges(entityOf(edgesOnly), second));
  ASSERT_EQ(second.lines.size(), 1u);  // the second edge names no vertex
  EXPECT_NEAR(second.lines[0].second.x, 2, kClose);

  RecordingPen none;
  // With no vertices and no faces nothing can be drawn, and the false result says so.
  EXPECT_FALSE(drawMeshEdges(entityOf({{0, "MESH"}, {92, "0"}, {93, "0"}}), none));
}

// Round sizes for the leader tests: the arrow size sets where the arrowhead's base lies, and the
// gap lengthens the hook line under the text.
DimensionStyle unitArrows() {
  DimensionStyle style;
  style.arrowSize = 1;
  style.textGap = 0.5;
  return style;
}

TEST(Leader, ArrowheadAtTheFirstVertexAndACurvedPath) {
  const Pairs straight{{0, "LEADER"}, {71, "1"}, {72, "0"}, {76, "3"}, {10, "0"}, {20, "0"},
                       {10, "4"}, {20, "3"}, {10, "8"}, {20, "3"}};
  RecordingPen pen;
  ASSERT_TRUE(drawLeader(entityOf(straight), unitArrows(), 0.01, pen));
  ASSERT_EQ(pen.polylines.size(), 1u);
  EXPECT_EQ(pen.polylines[0].points.size(), 3u);
  ASSERT_EQ(pen.fills.size(), 1u);
  // The first index picks the fill, the second its ring. Point 0 of the ring is the tip, points 1
  // and 2 the corners of the base.
  const std::vector<Vec2>& arrow = pen.fills[0][0];
  EXPECT_NEAR(length(arrow[0]), 0, kClose);  // the tip
  // The base lies one arrow size back along the leader, towards (4,3).
  const Vec2 base = 0.5 * (arrow[1] + arrow[2]);
  // The first stretch from (0,0) to (4,3) is 5 long, so one unit along it is (4/5, 3/5) = (0.8,
  // 0.6).
  EXPECT_NEAR(base.x, 0.8, kClose);
  EXPECT_NEAR(base.y, 0.6, kClose);
  // The base is a third as wide as the arrow is long.
  EXPECT_NEAR(length(arrow[1] - arrow[2]), 1.0 / 3, kClose);

  Pairs curved = straight;
  // Replaced by position: entries 1 and 2 of the list are codes 71 (arrowhead) and 72 (path type),
  // so the order of the pairs in straight matters here.
  curved[1] = {71, "0"};
  curved[2] = {72, "1"};
  RecordingPen second;
  ASSERT_TRUE(drawLeader(entityOf(curved), unitArrows(), 0.01, second));
  EXPECT_TRUE(second.fills.empty());
  ASSERT_EQ(second.polylines.size(), 1u);
  const std::vector<Vec2>& path = second.polylines[0].points;
  // A curve reaches the pen as a polyline of many short chords, hence more points than the three
  // vertices.
  EXPECT_GT(path.size(), 3u);
  bool throughMiddle = false;
  // The curve has to pass through its middle vertex, not merely be drawn towards it as by a
  // control point. The search takes in the whole path because the index of that point depends on
  // how finely the curve is divided.
  for (const Vec2& p : path) throughMiddle = throughMiddle || length(p - Vec2{4, 3}) < 1e-6;
  EXPECT_TRUE(throughMiddle);

  RecordingPen none;
  // A single vertex makes no path, so drawLeader reports false.
  EXPECT_FALSE(drawLeader(entityOf({{0, "LEADER"}, {10, "1"}, {20, "1"}}), unitArrows(), 0.01, none));
}

TEST(Leader, TheHookLineRunsOnUnderTheText) {
  // A text annotation 4 wide: the hook runs on from (8,3) by the width and the gap, backwards
  // where 74 turns it.
  for (const auto& [turn, endX] : {std::pair{"0", 12.5}, std::pair{"1", 3.5}}) {
    RecordingPen pen;
    ASSERT_TRUE(drawLeader(entityOf({{0, "LEADER"}, {71, "0"}, {73, "0"}, {74, turn}, {75, "1"},
                                     {41, "4"}, {10, "0"}, {20, "0"}, {10, "8"}, {20, "3"}}),
                           unitArrows(), 0.01, pen));
    ASSERT_EQ(pen.polylines.size(), 1u);
    ASSERT_EQ(pen.polylines[0].points.size(), 3u);
    // The width 4 and the gap 0.5 are added to or taken from the last vertex: 8 + 4.5 = 12.5, and
    // 8 - 4.5 = 3.5 when turned.
    EXPECT_NEAR(pen.polylines[0].points[2].x, endX, kClose);
    EXPECT_NEAR(pen.polylines[0].points[2].y, 3, kClose);
  }
}

TEST(Leader, TheExploderTakesTheArrowSizeFromTheStyle) {
  ExplodeOptions onALargeScreen;  // where the arrowhead is many pixels across and fills safely
  // At 100 pixels to the unit the arrow of size 2 is 200 pixels long.
  onALargeScreen.screen.scale = 100;
  // The whole file is spelled out because the style's arrow size comes from $DIMASZ in the header.
  // The leader carries no code 71, and the arrowhead is still expected.
  const auto shapes = shapesOf(testing::dxfText(
      {{0, "SECTION"}, {2, "HEADER"}, {9, "$DIMASZ"}, {40, "2"}, {0, "ENDSEC"},
       {0, "SECTION"}, {2, "ENTITIES"}, {0, "LEADER"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"},
       {0, "ENDSEC"}, {0, "EOF"}}), onALargeScreen);
  ASSERT_EQ(countOf<SolidShape>(shapes), 1u);
  for (const Shape& s : shapes)
    if (const auto* solid = std::get_if<SolidShape>(&s)) {
      // The tip at the leader's start, the base the style's arrow size along it (in any order).
      const double xs[] = {solid->a.x.value, solid->b.x.value, solid->c.x.value};
      // The leader runs along x, so its arrowhead's base stands upright and both base corners
      // share x = 2; the tip alone is at 0.
      EXPECT_EQ(std::count_if(std::begin(xs), std::end(xs), [](double x) { return std::abs(x - 2) < kClose; }), 2);
      EXPECT_EQ(std::count_if(std::begin(xs), std::end(xs), [](double x) { return std::abs(x) < kClose; }), 1);
    }
}

// A multileader with text, one leader and one leader line. The same code means different things at
// each nesting level: 290 is the text flag in the context but another flag inside LEADER{, and
// 10/20 is the landing there but a vertex inside LEADER_LINE{. The tests below edit copies by
// first match or by position, so keep the order of the pairs when changing this list.
const Pairs kMultileader{
    {0, "MULTILEADER"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"}, {41, "0.5"},
    {140, "0.25"}, {290, "1"}, {304, "NOTE"}, {12, "11"}, {22, "5"}, {13, "1"}, {23, "0"},
    {171, "1"}, {296, "0"},
    {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "10"}, {20, "5"}, {11, "1"}, {21, "0"},
    {40, "0.5"},
    {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}, {91, "0"}, {305, "}"},
    {303, "}"}, {301, "}"}, {170, "1"}, {291, "1"}, {42, "0.18"}};

TEST(Multileader, LeaderLineToTheLandingDoglegArrowAndText) {
  RecordingPen pen;
  ASSERT_TRUE(drawMultileader(entityOf(kMultileader), TextEncoding{}, 0.01, pen, {}));
  ASSERT_EQ(pen.polylines.size(), 1u);
  const std::vector<Vec2>& line = pen.polylines[0].points;
  // Two vertices come from the leader line; the third is the leader's landing point (10, 5).
  ASSERT_EQ(line.size(), 3u);
  EXPECT_NEAR(line[2].x, 10, kClose);  // on to the landing
  ASSERT_EQ(pen.lines.size(), 1u);     // the dogleg, half a unit along x
  EXPECT_NEAR(pen.lines[0].second.x, 10.5, kClose);
  ASSERT_EQ(pen.fills.size(), 1u);
  // The distance runs from the tip to a corner of the base, slightly more than the arrow's length:
  // about 0.2535 for 0.25, hence the wide tolerance. It still tells the context's 140 from the
  // 0.18 of code 42 at the end of the list.
  EXPECT_NEAR(length(pen.fills[0][0][1] - pen.fills[0][0][0]), 0.25, 0.01);  // the context's size
  ASSERT_EQ(pen.mtexts.size(), 1u);
  EXPECT_EQ(pen.mtexts[0].contents, U"NOTE");
  EXPECT_NEAR(pen.mtexts[0].height, 0.5, kClose);
  EXPECT_NEAR(pen.mtexts[0].insertion.x, 11, kClose);
}

TEST(Multileader, BlockContentThroughTheCallbackAndInvisibleLines) {
  Pairs withBlock = kMultileader;
  for (auto& [code, value] : withBlock) {
    // Only the first 290 is the context's text flag. Without the break the leader's own 290 would
    // be cleared as well.
    if (code == 290 && value == "1") { value = "0"; break; }  // no text
  }
  // The search comes before the insertion since insert may move the elements and leave the
  // iterator invalid; at is not used again afterwards.
  auto at = std::find(withBlock.begin(), withBlock.end(), std::pair<int, std::string>{296, "0"});
  *at = {296, "1"};
  withBlock.insert(at + 1, {{341, "1A"}, {15, "20"}, {25, "30"}, {16, "2"}, {26, "2"}, {46, "0"}});
  // Code 170 is the leader line type, and 0 makes the lines invisible, so no polyline is expected
  // below.
  std::replace(withBlock.begin(), withBlock.end(), std::pair<int, std::string>{170, "1"},
               std::pair<int, std::string>{170, "0"});
  RecordingPen pen;
  std::string inserted;
  Affine placement;
  ASSERT_TRUE(drawMultileader(entityOf(withBlock), TextEncoding{}, 0.01, pen,
                              [&](std::string_view handle, const Affine& m) {
                                // The handle arrives as a string_view, so it is copied into a
                                // string that outlives the callback.
                                inserted = handle;
                                placement = m;
                              }));
  EXPECT_EQ(inserted, "1A");
  // The placement scales by 2, turns by 0 and then moves by (20, 30): (1, 1) becomes (2 + 20, 2 +
  // 30) = (22, 32).
  const Vec2 p = placement.apply({1, 1});
  EXPECT_NEAR(p.x, 22, kClose);
  EXPECT_NEAR(p.y, 32, kClose);
  EXPECT_TRUE(pen.polylines.empty());
  EXPECT_TRUE(pen.mtexts.empty());
}

TEST(Multileader, TheExploderInsertsItsBlockByTheBlockRecord) {
  Pairs withBlock = kMultileader;
  auto at = std::find(withBlock.begin(), withBlock.end(), std::pair<int, std::string>{296, "0"});
  *at = {296, "1"};
  withBlock.insert(at + 1, {{341, "1A"}, {15, "20"}, {25, "30"}});
  // Entry 6 is the context's text flag. The block's pairs went in further down the list, so its
  // position has not changed.
  withBlock[6] = {290, "0"};
  // The block's own handle is 1B and its record's is 1A. The multileader names 1A, so a lookup by
  // code 5 would find nothing to insert.
  const Pairs blocks{{0, "BLOCK"}, {5, "1B"}, {330, "1A"}, {2, "TAG"}, {10, "0"}, {20, "0"},
                     {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}, {0, "ENDBLK"}};
  const auto shapes = shapesOf(drawingWith(withBlock, blocks));
  ASSERT_EQ(countOf<CircleShape>(shapes), 1u);
  for (const Shape& s : shapes)
    if (const auto* circle = std::get_if<CircleShape>(&s)) {
      // The circle sits at the block's origin, so its centre lands on the insertion point's x.
      EXPECT_NEAR(circle->centre.x.value, 20, kClose);
    }
}

TEST(Tolerance, RowsFieldsAndTheGdtSymbols) {
  // %%v parts the fields and ^J starts a new row. A font group leaves just its letter, except that
  // n in the gdt font becomes the diameter sign U+2300. The first row splits into five fields, and
  // the two empty ones at its end are dropped.
  const auto rows = toleranceRows(U"{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%vA%%v%%v^J{\\Fgdt;u}%%v0.1");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][0], U"j");
  EXPECT_EQ(rows[0][1], U"\u23000.05m");
  EXPECT_EQ(rows[0][2], U"A");
  EXPECT_EQ(rows[1], (std::vector<std::u32string>{U"u", U"0.1"}));
  EXPECT_TRUE(toleranceRows(U"").empty());
}

TEST(Tolerance, BoxedFieldsAlongTheFramesDirection) {
  DimensionStyle style;
  style.textHeight = 1;
  style.textGap = 0.5;
  RecordingPen pen;
  // A and B share the first row and C has the second to itself, which makes three boxes with one
  // text each. The direction (0, 1) turns the frame by 90 degrees.
  ASSERT_TRUE(drawToleranceFrame(entityOf({{0, "TOLERANCE"}, {1, "A%%vB^JC"}, {10, "10"}, {20, "0"},
                                           {11, "0"}, {21, "1"}}),
                                 style, TextEncoding{}, pen));
  ASSERT_EQ(pen.polylines.size(), 3u);
  ASSERT_EQ(pen.texts.size(), 3u);
  // Turned a quarter: the first row runs up from (10,0), a row height (2) across to the left.
  for (const Vec2& corner : pen.polylines[0].points) {
    // The row height is the text height plus a gap on either side, 1 + 2 x 0.5 = 2, centred on the
    // insertion point: corners at x = 9 and x = 11.
    EXPECT_NEAR(std::abs(corner.x - 10), 1, kClose);
    EXPECT_GE(corner.y, -kClose);
  }
  EXPECT_GT(pen.polylines[1].points[0].y, pen.polylines[0].points[0].y);  // B after A
  EXPECT_NEAR(pen.texts[2].rotationDegrees, 90, kClose);
  // Rows stack downwards in an unturned frame, and a quarter turn anticlockwise carries down over
  // to +x.
  EXPECT_GT(pen.texts[2].insertion.x, 10.5);  // the second row lies to the frame's right
  RecordingPen none;
  // With no code 1 there is no text, hence no row and no frame.
  EXPECT_FALSE(drawToleranceFrame(entityOf({{0, "TOLERANCE"}, {10, "0"}, {20, "0"}}), style,
                                  TextEncoding{}, none));
}

}  // namespace
}  // namespace quilmar::prep
