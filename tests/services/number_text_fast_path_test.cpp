// The fast paths of parseNumber and formatSingle against the general paths: the same double, bit
// for bit, or the same failure; the same text.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/number_text.h"
#include "services/number_text_steps.h"
#include "dos_rules/run_failure.h"
#include "support/random.h"

namespace quilmar {
namespace {

// The double's bits, or the failure number in the high bits' place.
std::uint64_t outcome(double (*parse)(std::string_view), std::string_view text) {
  try {
    return std::bit_cast<std::uint64_t>(parse(text));
  } catch (const RunFailure& failure) {
    return 0xFA11'0000'0000'0000u + static_cast<std::uint64_t>(failure.number());
  }
}

// Texts as drawings hold them and their near neighbours: leading blanks, signs, leading and
// trailing zeros, up to 25 digits, a point anywhere or missing, and now and then one character
// that the fast path must leave to the general one.
std::string drawingLikeText(Random& random) {
  std::string text(static_cast<std::size_t>(random.below(8) == 0 ? random.below(3) : 0), ' ');
  const int sign = random.below(4);
  if (sign == 0) text += '-';
  if (sign == 1 && random.below(4) == 0) text += '+';
  if (random.below(5) == 0) text.append(static_cast<std::size_t>(random.below(4)), '0');
  const int digits = random.below(26);
  const int point = random.below(digits + 2) - 1;  // -1: no point
  for (int k = 0; k < digits; ++k) {
    if (k == point) text += '.';
    text += static_cast<char>('0' + random.below(10));
  }
  if (point == digits) text += '.';
  if (random.below(6) == 0) {
    static constexpr std::string_view kOdd[] = {" ", "E5", "e-3", "D2", ".", "%", "&", "x", "\t1", "\r", "5 5"};
    text += kOdd[random.below(static_cast<int>(std::size(kOdd)))];
  }
  return text;
}

TEST(ParseNumberFastPath, SameDoubleAsTheGeneralPath) {
  std::vector<std::string> texts = {"0.0",     "-0.0",     "0",         "-",         "+",
                                    ".",       "-.",       "..5",       "1.",        ".5",
                                    "2058.6876", "4150.442954076834", "-33.48098324354105",
                                    "123456789012345678", "1234567890123456789", "0.000000000000000000001234",
                                    "99999999999999999999999", "1.5e3", "32767%", "32768%", "12.5&", "  7",
                                    "\t-3.25", "1.2.3", "5 ", ""};
  Random random(9);
  for (int k = 0; k < 300000; ++k) texts.push_back(drawingLikeText(random));
  for (const std::string& text : texts) {
    ASSERT_EQ(outcome(parseNumber, text), outcome(parseNumberGeneral, text)) << "'" << text << "'";
  }
}

void expectSameText(float value) {
  ASSERT_EQ(formatSingle(value), formatSingleGeneral(value))
      << value << " (bits " << std::hex << std::bit_cast<std::uint32_t>(value) << ")";
}

TEST(FormatSingleFastPath, WholeValuesGiveTheGeneralText) {
  // All whole values up to 2^17, every 97th one up to 10^7 and the edges around 10^7; both signs.
  std::vector<float> values;
  for (std::int32_t v = 1; v <= 1 << 17; ++v) values.push_back(static_cast<float>(v));
  for (std::int32_t v = 1 << 17; v < 10'000'000; v += 97) values.push_back(static_cast<float>(v));
  for (std::int32_t v = 9'999'990; v <= 10'000'010; ++v) values.push_back(static_cast<float>(v));
  for (float v : values) {
    expectSameText(v);
    expectSameText(-v);
  }
  EXPECT_EQ(formatSingle(-0.0f), " 0");
  EXPECT_EQ(formatSingle(9999999.0f), " 9999999");
  EXPECT_EQ(formatSingle(-10000000.0f), "-1E+07");
}

TEST(FormatSingleFastPath, OtherValuesTakeTheGeneralPath) {
  Random random(10);
  for (int k = 0; k < 200000; ++k) {
    const auto bits = (static_cast<std::uint32_t>(random.next()) & 0x7FFFFFFFu) | (random.below(2) ? 0x80000000u : 0);
    const float value = std::bit_cast<float>(bits);
    if ((bits & 0x7F800000u) == 0x7F800000u) continue;  // no infinities or NaNs reach it
    expectSameText(value);
    expectSameText(value + 0.5f);
  }
}

// Every whole value below 10^7, both signs (about 2 s).
TEST(FormatSingleFastPath, EveryWholeValueBelowTenToTheSeven) {
  for (std::int32_t v = 1; v < 10'000'000; ++v) {
    expectSameText(static_cast<float>(v));
    expectSameText(-static_cast<float>(v));
  }
}

}  // namespace
}  // namespace quilmar
