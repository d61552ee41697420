// Hatch patterns: the definition lines read from the entity, and each family laid across the
// area with its dashes, gaps and dots, starting from the line's base point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/drawing_text.h"
#include "prep/hatch_pattern.h"

namespace quilmar::prep {
namespace {

using Ring = std::vector<Vec2>;

const std::vector<Ring> kSquare{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};

struct DashCase {
  std::string name;
  std::vector<double> dashes;
  std::vector<std::pair<double, double>> pieces;  // x from, x to, along the line y = 5
};

class PatternDashes : public ::testing::TestWithParam<DashCase> {};

TEST_P(PatternDashes, AreLaidFromTheBasePointAndCutAtTheBoundary) {
  const DashCase& c = GetParam();
  // Horizontal lines through (-1.5, 5) and every 20 up: only y = 5 crosses the square.
  const PatternLine line{0, {-1.5, 5}, {0, 20}, c.dashes};
  const auto pieces = patternPieces(std::vector<PatternLine>{line}, kSquare, 100);
  ASSERT_TRUE(pieces.has_value());
  ASSERT_EQ(pieces->size(), c.pieces.size());
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    EXPECT_NEAR((*pieces)[i].from.x, c.pieces[i].first, 1e-9) << i;
    EXPECT_NEAR((*pieces)[i].to.x, c.pieces[i].second, 1e-9) << i;
    EXPECT_NEAR((*pieces)[i].from.y, 5, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, PatternDashes,
    ::testing::Values(DashCase{"Solid", {}, {{0, 10}}},
                      // 3 on, 1 off from x = -1.5: on from -1.5 (cut at 0) to 1.5, 2.5 to 5.5, ...
                      DashCase{"DashesAndGaps", {3, -1}, {{0, 1.5}, {2.5, 5.5}, {6.5, 9.5}}},
                      // A dot every 2.5 from x = -1.5: at 1, 3.5, 6 and 8.5.
                      DashCase{"Dots", {0, -2.5}, {{1, 1}, {3.5, 3.5}, {6, 6}, {8.5, 8.5}}}),
    [](const ::testing::TestParamInfo<DashCase>& param) { return param.param.name; });

TEST(PatternLines, AFamilyCoversTheAreaAtItsSpacingAndHolesStayOpen) {
  const std::vector<Ring> withHole{kSquare[0], {{2, 2}, {8, 2}, {8, 8}, {2, 8}}};
  // Vertical lines 1 apart, the offset along them (0.25) only shifting the dashes.
  const PatternLine line{90, {0.5, 0}, {-1, 0.25}, {}};
  EXPECT_NEAR(lineSpacing(line), 1, 1e-12);
  const auto pieces = patternPieces(std::vector<PatternLine>{line}, withHole, 100);
  ASSERT_TRUE(pieces.has_value());
  double drawn = 0;
  for (const Segment2& piece : *pieces) {
    EXPECT_NEAR(piece.from.x, piece.to.x, 1e-9);
    drawn += length(piece.to - piece.from);
  }
  EXPECT_NEAR(drawn, 100 - 36, 1e-9);  // the area over the spacing
  EXPECT_FALSE(patternPieces(std::vector<PatternLine>{line}, withHole, 10).has_value())
      << "more pieces than allowed";
}

TEST(PatternLines, ReadFromTheEntityAfterTheirCount) {
  const std::string text = testing::drawingWith(
      {{0, "HATCH"}, {2, "DASHED"}, {70, "0"}, {91, "0"}, {75, "0"}, {76, "1"}, {52, "0"},
       {41, "1"}, {77, "0"}, {78, "2"},
       {53, "45"}, {43, "1"}, {44, "2"}, {45, "-0.5"}, {46, "0.5"}, {79, "2"}, {49, "3"}, {49, "-1"},
       {53, "135"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "1"}, {79, "0"},
       {98, "0"}});
  const Drawing drawing = buildDrawing(readGroupPairs(text));
  ASSERT_EQ(drawing.entities.size(), 1u);
  const std::vector<PatternLine> lines = hatchPatternLines(drawing.entities[0]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].angleDegrees, 45);
  EXPECT_EQ(lines[0].base.x, 1);
  EXPECT_EQ(lines[0].base.y, 2);
  EXPECT_EQ(lines[0].offset.x, -0.5);
  EXPECT_EQ(lines[0].offset.y, 0.5);
  EXPECT_EQ(lines[0].dashes, (std::vector<double>{3, -1}));
  EXPECT_EQ(lines[1].angleDegrees, 135);
  EXPECT_TRUE(lines[1].dashes.empty());
}

}  // namespace
}  // namespace quilmar::prep
