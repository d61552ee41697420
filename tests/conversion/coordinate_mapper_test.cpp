/*
 * Checks how value lines of a drawing become the numbers of a statement, both as text and as a
 * floored single. Plain values are only floored; vertical ones are scaled, floored and subtracted
 * from a base line. The floored results then feed the fill point and the test for corners on one
 * line. One mapper with the converter's own scale serves all cases.
 */
#include "conversion/coordinate_mapper.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/conversion_run.h"
#include "dos_rules/run_failure.h"
#include "support/failure_of.h"

namespace quilmar {
namespace {

const CoordinateMapper kMapper(ConversionRun::kVerticalScale);
constexpr float kBottom = CoordinateMapper::kScreenBottom;

// A value is rounded to a single before it is floored: 12.99999999 becomes 13, and -1E-50 becomes
// 0 rather than -1.
TEST(CoordinateMapper, PlainValuesAreFlooredSingles) {
  const std::pair<std::string, std::string> cases[] = {
      {"10.0", " 10"},       {"110.5", " 110"},           {"-3.5", "-4"},
      {"25.9", " 25"},       {"12.99999999", " 13"},      {"-0.0", " 0"},
      {"-1E-50", " 0"},      {"", " 0"},                  {"12345678", " 1.234568E+07"},
      {"  7", " 7"},         {"3.4028235E+38", " 3.402823E+38"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(kMapper.plainValue(line).text, text) << line;
  EXPECT_EQ(kMapper.plainValue("110.5").whole, 110.0f);
}

// Flooring comes before the subtraction: 20.0 scales to just under 17, floors to 16 and gives 199
// - 16 = 183. Below zero it moves away from zero, so -1 gives 200.
TEST(CoordinateMapper, VerticalValuesAreScaledFlooredAndTurnedOver) {
  const std::pair<std::string, std::string> cases[] = {
      {"0", " 199"},     {"20.0", " 183"}, {"100.0", " 115"}, {"-10", " 208"},
      {"236.0", " 1"},   {"237", " 0"},    {"250", "-11"},    {"1000", "-643"},
      {"-1", " 200"},    {"", " 199"},     {"4E+38", "-3.372E+38"},
  };
  for (const auto& [line, text] : cases) {
    EXPECT_EQ(kMapper.verticalValue(line, kBottom).text, text) << line;
  }
  EXPECT_EQ(kMapper.verticalValue("10", CoordinateMapper::kTextBaseline).text, " 183");
  EXPECT_EQ(kMapper.verticalValue("", CoordinateMapper::kTextBaseline).text, " 191");
}

// (199 + 199 + 115) / 3 is 171; a mean of -4/3 floors to -2.
TEST(CoordinateMapper, FillSeedIsTheFlooredMeanOfThreeCorners) {
  EXPECT_EQ(kMapper.fillValue(0, 100, 0).text, " 33");
  EXPECT_EQ(kMapper.fillValue(199, 199, 115).text, " 171");
  EXPECT_EQ(kMapper.fillValue(-1, -1, -2).text, "-2");
  EXPECT_EQ(kMapper.fillValue(1, 1, 1).text, " 1");
}

// Only the floored numbers count, so the texts stay empty. Three equal corners also pass.
TEST(CoordinateMapper, CollinearCornersAreRecognised) {
  auto slot = [](float whole) { return NumberSlot{"", whole}; };
  EXPECT_TRUE(CoordinateMapper::collinear(slot(0), slot(0), slot(5), slot(5), slot(10), slot(10)));
  EXPECT_TRUE(CoordinateMapper::collinear(slot(3), slot(4), slot(3), slot(4), slot(3), slot(4)));
  EXPECT_FALSE(
      CoordinateMapper::collinear(slot(0), slot(199), slot(100), slot(199), slot(0), slot(115)));
}

// 6 is an overflow, 13 a type mismatch. Vertical values are checked after scaling, so they
// overflow later than plain ones.
TEST(CoordinateMapper, MagnitudesBeyondTheSingleRangeOverflow) {
  EXPECT_EQ(failureOf([] { kMapper.plainValue("4E+38"); }), 6);
  EXPECT_EQ(failureOf([] { kMapper.plainValue("3.5E+38"); }), 6);
  EXPECT_EQ(failureOf([] { kMapper.verticalValue("4.1E+38", kBottom); }), 6);
  EXPECT_EQ(failureOf([] { kMapper.plainValue("1.5%"); }), 13);
  EXPECT_EQ(failureOf([] { kMapper.plainValue("1E400"); }), 6);
}

}  // namespace
}  // namespace quilmar
