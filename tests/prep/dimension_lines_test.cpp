// Dimensions without their blocks, drawn from the definition points: one case per kind, with
// the geometry and the text worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "prep/dimension_lines.h"
#include "prep/drawing_text.h"
#include "prep/recording_pen.h"

namespace quilmar::prep {
namespace {

using testing::Pairs;
using testing::RecordingPen;

constexpr double kClose = 1e-9;

Entity dimensionOf(const Pairs& codes) {
  Pairs pairs{{0, "DIMENSION"}};
  pairs.insert(pairs.end(), codes.begin(), codes.end());
  static std::deque<Drawing> kept;
  kept.push_back(buildDrawing(readGroupPairs(testing::drawingWith(pairs))));
  return kept.back().entities.at(0);
}

bool hasSegment(const RecordingPen& pen, Vec2 a, Vec2 b) {
  auto same = [](Vec2 p, Vec2 q) { return length(p - q) < 1e-6; };
  for (const auto& [from, to] : pen.segments())
    if ((same(from, a) && same(to, b)) || (same(from, b) && same(to, a))) return true;
  return false;
}

struct Case {
  const char* name;
  Pairs codes;
  std::u32string text;
  Vec2 segmentFrom, segmentTo;  // one piece the dimension must draw
  std::size_t arrowheads;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DimensionKinds : public ::testing::TestWithParam<Case> {};

TEST_P(DimensionKinds, GeometryArrowheadsAndText) {
  const Case& c = GetParam();
  DimensionStyle style;
  style.zeroSuppression = 8;
  RecordingPen pen;
  ASSERT_TRUE(drawDimension(dimensionOf(c.codes), style, TextEncoding{}, pen));
  EXPECT_TRUE(hasSegment(pen, c.segmentFrom, c.segmentTo));
  EXPECT_EQ(pen.fills.size(), c.arrowheads);
  if (c.text.empty()) {
    EXPECT_TRUE(pen.mtexts.empty());
  } else {
    ASSERT_EQ(pen.mtexts.size(), 1u);
    EXPECT_EQ(pen.mtexts[0].contents, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DimensionKinds,
    ::testing::Values(
        // Horizontal: the line at the height of point 10, between the origins' projections.
        Case{"Rotated", {{70, "0"}, {10, "10"}, {20, "5"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}},
             U"10", {0, 5}, {10, 5}, 2},
        // Turned a quarter: the vertical distance, 4 of the (3,4) step.
        Case{"RotatedQuarter", {{70, "0"}, {50, "90"}, {10, "7"}, {20, "0"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}},
             U"4", {7, 0}, {7, 4}, 2},
        // Aligned with its origins: the whole (3,4) step.
        Case{"Aligned", {{70, "1"}, {10, "-1"}, {20, "7"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}},
             U"5", {-4, 3}, {-1, 7}, 2},
        Case{"Radius", {{70, "4"}, {10, "0"}, {20, "0"}, {15, "3"}, {25, "4"}, {11, "1"}, {21, "1"}},
             U"R5", {0, 0}, {3, 4}, 1},
        // The text stands outside: the line reaches it from the arc.
        Case{"RadiusTextOutside", {{70, "4"}, {10, "0"}, {20, "0"}, {15, "3"}, {25, "4"}, {11, "6"}, {21, "8"}},
             U"R5", {6, 8}, {3, 4}, 1},
        Case{"Diameter", {{70, "3"}, {10, "-5"}, {20, "0"}, {15, "5"}, {25, "0"}, {11, "0"}, {21, "1"}},
             U"%%c10", {-5, 0}, {5, 0}, 2},
        // The drawing's own text: "<>" is the bare value, its own R stays single.
        Case{"OwnTextAroundTheValue", {{70, "4"}, {1, "R<> mm"}, {10, "0"}, {20, "0"}, {15, "3"}, {25, "4"}},
             U"R5 mm", {0, 0}, {3, 4}, 1},
        Case{"LoneBlankLeavesTheTextOut", {{70, "0"}, {1, " "}, {10, "10"}, {20, "5"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}},
             U"", {0, 5}, {10, 5}, 2},
        // x-type (64): the distance from the origin along x; the leader from the feature up.
        Case{"OrdinateAlongX", {{70, "70"}, {10, "1"}, {20, "1"}, {13, "6"}, {23, "2"}, {14, "6"}, {24, "8"}},
             U"5", {6, 8}, {6, 2.0625}, 0}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(DimensionAngles, ThreePointsTakeTheSideOfTheArcPoint) {
  // The vertex at the origin, the ends on the axes; the arc point in the first quadrant gives
  // the quarter, the arc point below the axis the three quarters.
  for (const auto& [arcX, arcY, sweep, text] :
       {std::tuple{2.0, 2.0, kPi / 2, U"90%%d"}, std::tuple{0.0, -3.0, 3 * kPi / 2, U"270%%d"}}) {
    RecordingPen pen;
    ASSERT_TRUE(drawDimension(dimensionOf({{70, "5"}, {15, "0"}, {25, "0"}, {13, "1"}, {23, "0"},
                                           {14, "0"}, {24, "1"}, {10, std::to_string(arcX)},
                                           {20, std::to_string(arcY)}}),
                              DimensionStyle{}, TextEncoding{}, pen));
    ASSERT_EQ(pen.conics.size(), 1u);
    EXPECT_NEAR(pen.conics[0].t1 - pen.conics[0].t0, sweep, kClose);
    EXPECT_NEAR(length(pen.conics[0].u), std::hypot(arcX, arcY), kClose);
    EXPECT_EQ(pen.fills.size(), 2u);
    ASSERT_EQ(pen.mtexts.size(), 1u);
    EXPECT_EQ(pen.mtexts[0].contents, text);
  }
}

TEST(DimensionAngles, TwoLinesMeetAtTheCentreAndTheArcHoldsPoint16) {
  // Lines along x (from (2,0) to (5,0)) and along y (from (0,2) to (0,6)); the arc point in
  // the second quadrant takes the angle between -x and +y.
  RecordingPen pen;
  ASSERT_TRUE(drawDimension(dimensionOf({{70, "2"}, {13, "2"}, {23, "0"}, {14, "5"}, {24, "0"},
                                         {10, "0"}, {20, "2"}, {15, "0"}, {25, "6"},
                                         {16, "-3"}, {26, "3"}}),
                            DimensionStyle{}, TextEncoding{}, pen));
  ASSERT_EQ(pen.conics.size(), 1u);
  const Conic& arc = pen.conics[0];

  EXPECT_NEAR(length(arc.centre), 0, kClose);
  EXPECT_NEAR(arc.t1 - arc.t0, kPi / 2, kClose);
  const Vec2 middle = arc.at((arc.t0 + arc.t1) / 2);
  EXPECT_LT(middle.x, 0);
  EXPECT_GT(middle.y, 0);
  // The -x side lies beyond the line's points: an extension line reaches the arc there.
  EXPECT_FALSE(pen.lines.empty());
}

// Where a dimension's text stands and which way it reads: along an angle's arc (turned to be
// read, never upside down), and along an ordinate's leader, whose jog bends it aside.
TEST(DimensionText, AlongTheArcAndTheOrdinateLeader) {
  constexpr double kRoot2 = 1.4142135623730951;
  constexpr double kAbove = 0.09 + 0.09;  // half the text height and the gap
  struct TextCase {
    const char* name;
    Pairs codes;
    int textVertical;
    Vec2 insertion;  // x or y NaN: not checked
    Vec2 direction;
    std::vector<std::pair<Vec2, Vec2>> segments;
  };
  const double any = std::nan("");
  const Pairs quarter{{70, "5"}, {15, "0"}, {25, "0"}, {13, "1"}, {23, "0"}, {14, "0"}, {24, "1"},
                      {10, "2"}, {20, "2"}};
  auto with = [](Pairs codes, const Pairs& more) {
    codes.insert(codes.end(), more.begin(), more.end());
    return codes;
  };
  const TextCase cases[] = {
      {"a linear text above its line",
       {{70, "0"}, {10, "10"}, {20, "5"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}}, 1,
       {5, 5 + kAbove}, {1, 0}, {}},
      {"a quarter: at the arc's middle, along it", quarter, 0, {2, 2},
       {1 / kRoot2, -1 / kRoot2}, {}},
      {"above the arc: outside it", quarter, 1,
       {(2 * kRoot2 + kAbove) / kRoot2, (2 * kRoot2 + kAbove) / kRoot2}, {1 / kRoot2, -1 / kRoot2},
       {}},
      {"at its own point, along the arc there", with(quarter, {{11, "0"}, {21, "3"}}), 0, {0, 3},
       {1, 0}, {}},
      {"an arc below its vertex reads left to right",
       {{70, "5"}, {15, "0"}, {25, "0"}, {13, "-1"}, {23, "-1"}, {14, "1"}, {24, "-1"}, {10, "0"},
        {20, "-2"}},
       0, {0, -2}, {1, 0}, {}},
      {"an arc right of its vertex reads downwards, as the reference renderer draws it",
       {{70, "5"}, {15, "0"}, {25, "0"}, {13, "1"}, {23, "-1"}, {14, "1"}, {24, "1"}, {10, "2"},
        {20, "0"}},
       0, {2, 0}, {0, -1}, {}},
      {"a line just past upright keeps its way",
       {{70, "0"}, {50, "92"}, {10, "0"}, {20, "0"}, {13, "0"}, {23, "0"}, {14, "0"}, {24, "10"}}, 0,
       {any, any}, {std::cos(92 * kPi / 180), std::sin(92 * kPi / 180)}, {}},
      {"a line further past upright turns",
       {{70, "0"}, {50, "100"}, {10, "0"}, {20, "0"}, {13, "0"}, {23, "0"}, {14, "0"}, {24, "10"}}, 0,
       {any, any}, {-std::cos(100 * kPi / 180), -std::sin(100 * kPi / 180)}, {}},
      {"an x ordinate jogs to its end and reads upwards",
       {{70, "70"}, {10, "1"}, {20, "1"}, {13, "6"}, {23, "2"}, {14, "8"}, {24, "8"}}, 0, {8, any},
       {0, 1},
       {{{6, 2.0625}, {6, 7.28}}, {{6, 7.28}, {8, 7.64}}, {{8, 7.64}, {8, 8}}}},
      {"a y ordinate to the left, its text above the line",
       {{70, "6"}, {10, "0"}, {20, "0"}, {13, "5"}, {23, "3"}, {14, "1"}, {24, "4"}}, 1,
       {any, 4 + kAbove}, {1, 0},
       {{{4.9375, 3}, {1.72, 3}}, {{1.72, 3}, {1.36, 4}}}},
  };
  for (const TextCase& c : cases) {
    DimensionStyle style;
    style.textVertical = c.textVertical;
    RecordingPen pen;
    ASSERT_TRUE(drawDimension(dimensionOf(c.codes), style, TextEncoding{}, pen)) << c.name;
    ASSERT_EQ(pen.mtexts.size(), 1u) << c.name;
    const MTextRun& text = pen.mtexts[0];
    if (!std::isnan(c.insertion.x)) {
      EXPECT_NEAR(text.insertion.x, c.insertion.x, kClose) << c.name;
    }
    if (!std::isnan(c.insertion.y)) {
      EXPECT_NEAR(text.insertion.y, c.insertion.y, kClose) << c.name;
    }
    EXPECT_NEAR(text.xAxis.x, c.direction.x, kClose) << c.name;
    EXPECT_NEAR(text.xAxis.y, c.direction.y, kClose) << c.name;
    for (const auto& [from, to] : c.segments)
      EXPECT_TRUE(hasSegment(pen, from, to)) << c.name << ": (" << from.x << ", " << from.y
                                             << ") to (" << to.x << ", " << to.y << ")";
  }
}

// Under a text above the line, the ordinate's leader runs on for the text's width.
TEST(DimensionText, AnOrdinateLeaderRunsOnUnderItsText) {
  DimensionStyle style;
  style.textVertical = 1;
  RecordingPen pen;
  ASSERT_TRUE(drawDimension(dimensionOf({{70, "6"}, {10, "0"}, {20, "0"}, {13, "5"}, {23, "3"},
                                         {14, "1"}, {24, "3"}}),
                            style, TextEncoding{}, pen));
  ASSERT_EQ(pen.mtexts.size(), 1u);
  const double halfWidth = 1 - pen.mtexts[0].insertion.x;
  ASSERT_GT(halfWidth, 0);
  EXPECT_TRUE(hasSegment(pen, {4.9375, 3}, {1 - 2 * halfWidth, 3}));
}

// The style's length factor scales lengths, not angles.
TEST(DimensionText, LengthsShownTimesTheLengthFactor) {
  DimensionStyle style;
  style.zeroSuppression = 8;
  style.lengthFactor = 100;
  struct FactorCase {
    Pairs codes;
    std::u32string text;
  };
  const FactorCase cases[] = {
      {{{70, "0"}, {10, "10"}, {20, "5"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}}, U"1000"},
      {{{70, "4"}, {10, "0"}, {20, "0"}, {15, "3"}, {25, "4"}}, U"R500"},
      {{{70, "5"}, {15, "0"}, {25, "0"}, {13, "1"}, {23, "0"}, {14, "0"}, {24, "1"}, {10, "2"},
        {20, "2"}},
       U"90%%d"},
  };
  for (const FactorCase& c : cases) {
    RecordingPen pen;
    ASSERT_TRUE(drawDimension(dimensionOf(c.codes), style, TextEncoding{}, pen));
    ASSERT_EQ(pen.mtexts.size(), 1u);
    EXPECT_EQ(pen.mtexts[0].contents, c.text);
  }
}

TEST(DimensionText, MeasuredValuesWithTheStylesDecimals) {
  EXPECT_EQ(measuredText(10, 4, 0), "10.0000");
  EXPECT_EQ(measuredText(10, 4, 8), "10");
  EXPECT_EQ(measuredText(2.50, 2, 8), "2.5");
  EXPECT_EQ(measuredText(2.346, 2, 0), "2.35");
  EXPECT_EQ(measuredText(7, 0, 8), "7");
}

TEST(DimensionStyles, TableEntryAndTheEntitysOverrides) {
  const Drawing drawing = buildDrawing(readGroupPairs(testing::dxfText(
      {{0, "SECTION"}, {2, "HEADER"}, {9, "$DIMASZ"}, {40, "3"}, {9, "$DIMTXT"}, {40, "4"},
       {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "DIMSTYLE"},
       {0, "DIMSTYLE"}, {2, "ISO"}, {41, "2.5"}, {40, "10"}, {0, "ENDTAB"}, {0, "ENDSEC"},
       {0, "SECTION"}, {2, "ENTITIES"},
       {0, "DIMENSION"}, {3, "ISO"},
       {0, "DIMENSION"}, {3, "ISO"}, {1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"},
       {1070, "41"}, {1040, "0.5"}, {1002, "}"},
       {0, "DIMENSION"}, {3, "UNKNOWN"},
       {0, "ENDSEC"}, {0, "EOF"}})));
  const DimensionStyles& styles = drawing.dimensionStyles;
  EXPECT_NEAR(styles.of(drawing.entities[0]).scaled(styles.of(drawing.entities[0]).arrowSize), 25, kClose);
  EXPECT_NEAR(styles.of(drawing.entities[0]).textHeight, 4, kClose);  // from the header
  EXPECT_NEAR(styles.of(drawing.entities[1]).arrowSize, 0.5, kClose);
  EXPECT_NEAR(styles.of(drawing.entities[2]).arrowSize, 3, kClose);
}

TEST(DimensionsWithoutBlocks, TheExploderDrawsThemAndSaysWhatItCannot) {
  ExplodeOptions onALargeScreen;  // where the arrowheads are many pixels across and fill safely
  onALargeScreen.screen.scale = 100;
  const auto shapes = testing::shapesOf(testing::drawingWith(
      {{0, "DIMENSION"}, {2, "*D9"}, {70, "0"}, {10, "10"}, {20, "5"}, {13, "0"}, {23, "0"},
       {14, "10"}, {24, "0"}}), onALargeScreen);
  std::size_t solids = 0, texts = 0, lines = 0;
  for (const Shape& s : shapes) {
    solids += std::holds_alternative<SolidShape>(s);
    texts += std::holds_alternative<TextShape>(s);
    lines += std::holds_alternative<LineShape>(s);
  }
  EXPECT_EQ(solids, 2u);
  EXPECT_EQ(texts, 1u);
  EXPECT_EQ(lines, 3u);  // two extension lines and the dimension line

  Report report;
  explode(buildDrawing(readGroupPairs(testing::drawingWith({{0, "DIMENSION"}, {70, "9"}}))), {},
          report);
  EXPECT_EQ(report.kinds["DIMENSION"].skipped.size(), 1u);
}

}  // namespace
}  // namespace quilmar::prep
