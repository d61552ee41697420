/*
 * Checks number parsing, narrowing, flooring, scaling and formatting, first one at a time and then
 * chained as the coordinate mapping uses them. Parsing tests turn each result into an Outcome, so
 * a returned double and a raised failure number can stand in the same table. Doubles are compared
 * as bits there, which makes a zero with the wrong sign a mismatch. The later tests carry values
 * as Extended between steps and narrow them with toSingle, because the point of narrowing decides
 * some results. The tests share only constants and small helpers, so their order does not matter.
 */
#include "services/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/number_text_steps.h"
#include "dos_rules/run_failure.h"
#include "support/failure_of.h"

namespace quilmar {
namespace {

// What parseNumber makes of a text: its double as bits, or the failure it raises.
struct Outcome {
  // Zero unless a double was returned. Kept as bits because == on doubles would take -0.0 for 0.0,
  // and the tables tell them apart: "-0" gives plain zero, "-1E-400" gives negative zero.
  std::uint64_t bits = 0;
  // Zero means that parsing returned normally; otherwise it is the failure number, such as 6 for
  // overflow or 13 for a type mismatch.
  int failure = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    if (outcome.failure != 0) return out << "failure " << outcome.failure;
    return out << std::bit_cast<double>(outcome.bits) << " (" << std::hex << outcome.bits << std::dec << ")";
  }
};

// Only RunFailure becomes an Outcome. An exception of another type passes through and fails the
// running test instead of looking like an expected failure number.
Outcome parsed(std::string_view text) {
  try {
    return {std::bit_cast<std::uint64_t>(parseNumber(text)), 0};
  } catch (const RunFailure& failure) {
    return {0, failure.number()};
  }
}

Outcome value(double d) { return {std::bit_cast<std::uint64_t>(d), 0}; }
Outcome failure(int number) { return {0, number}; }

struct ParseCase {
  std::string_view text;
  Outcome expected;
};

// Takes a pointer range so that tables of different lengths share one loop. The quoted text in the
// message shows leading blanks and the empty string when a case fails.
void expectParses(const ParseCase* begin, const ParseCase* end) {
  for (const ParseCase* c = begin; c != end; ++c) EXPECT_EQ(parsed(c->text), c->expected) << '"' << c->text << '"';
}

TEST(ParseNumber, DecimalExamples) {
  // Text without a usable number gives 0 rather than a failure, and parsing stops at the first
  // character that cannot continue the number: "1.2.3" gives 1.2. Too large a value fails with 6,
  // while too small a value becomes a zero that keeps its sign. The last two rows reach the
  // smallest denormal, bit pattern 1, and the smallest normal double, 2^52 as bits.
  const ParseCase cases[] = {
      {"  12.5", value(12.5)},
      {"-3.25", value(-3.25)},
      {"1.2E+03", value(1200)},
      {"0.0", value(0)},
      {"", value(0)},
      {"abc", value(0)},
      {"+", value(0)},
      {".", value(0)},
      {"..5", value(0)},
      {"1 2 3", value(123)},
      {" - 5", value(-5)},
      {"1E 5", value(100000)},
      {"12abc", value(12)},
      {"12E", value(12)},
      {"1.2.3", value(1.2)},
      {"--5", value(0)},
      {"-0", value(0)},
      {"-0.0", value(0)},
      {"-1E-400", value(-0.0)},
      {"1E-400", value(0)},
      {"1e3", value(1000)},
      {"1D3", value(1000)},
      {"1.5D3", value(1500)},
      {"1.5E3", value(1500)},
      {"1.5e+3", value(1500)},
      {"1 500", value(1500)},
      {"1.5d-1", value(0.15)},
      {"1.7976931348623158E308", value(1.7976931348623157e308)},
      {"1.7976931348623159E308", failure(6)},
      {"1E999", failure(6)},
      {"0.1", value(0.1)},
      {"1.1!", value(1.1)},
      {"1.1#", value(1.1)},
      {"3,5", value(3)},
      {"4.9E-324", value(std::bit_cast<double>(std::uint64_t{1}))},
      {"2.2250738585072014E-308", value(std::bit_cast<double>(std::uint64_t{1} << 52))},
  };
  expectParses(std::begin(cases), std::end(cases));
}

TEST(ParseNumber, BlanksInsideTheNumberAreIgnored) {
  // Blanks are dropped between any two parts of a number, even between the exponent letter, its
  // sign and its digits: "- 1 E - 2" reads as -1E-2.
  const ParseCase cases[] = {
      {"\t1\t.\t5", value(1.5)},
      {"1\r\n2", value(12)},        // CR and LF inside the number
      {"\n\n  7", value(7)},        // LF at the start is passed over
      {"\r7", value(7)},            // CR at the start is not, but is ignored inside the number
      {"- 1 E - 2", value(-0.01)},
      {"1E+-5", value(1)},          // exponent sign, then no digit: exponent 0
  };
  expectParses(std::begin(cases), std::end(cases));
}

TEST(ParseNumber, DigitsAndWindow) {
  // 255 characters from the first one that is not a space, tab or line feed.
  const std::string oneAndZeros = "1" + std::string(300, '0');
  // The text has 301 characters, but only 255 are read: the 1 and 254 zeros, hence 1E+254 and not
  // 1E+300.
  EXPECT_EQ(parsed(oneAndZeros), parsed("1E+254"));
  EXPECT_EQ(parsed(oneAndZeros), value(1e254));
  EXPECT_EQ(parsed(" \t\n" + oneAndZeros), value(1e254));
  EXPECT_EQ(parsed("\r" + oneAndZeros), value(1e253));  // the CR takes one place of the window
  // A suffix beyond the window is not seen.
  EXPECT_EQ(parsed(std::string(250, ' ') + "12%"), value(12));  // leading blanks are before it
  // "1.5" and 252 spaces fill all 255 places, so the "%" is the 256th character and goes unread.
  // With one space less, in the next check, it is the 255th, is read as a suffix, and 1.5 is no
  // integer.
  EXPECT_EQ(parsed("1.5" + std::string(252, ' ') + "%"), value(1.5));
  EXPECT_EQ(parsed("1.5" + std::string(251, ' ') + "%"), failure(13));
  // Beyond 18 significant digits nothing is rounded, but the places still count.
  EXPECT_EQ(parsed("123456789012345678999"), parsed("123456789012345678000"));
  // Zeros before the first nonzero digit do not count towards the 18 digits: the digits kept here
  // are 123456789012345678, and only the final 999 is dropped.
  EXPECT_EQ(parsed("0.000123456789012345678999"), parsed("0.000123456789012345678"));
  // Leading zeros use up no significant digits, however many there are. In the next check they
  // still shift the value: 1.25E-26 times 1E27 is 12.5.
  EXPECT_EQ(parsed("000000000000000000000000000012.5"), value(12.5));
  EXPECT_EQ(parsed("0.0000000000000000000000000125E27"), value(12.5));
}

TEST(ParseNumber, TypeSuffixes) {
  // "%" admits whole numbers from -32768 to 32767 and "&" those from -2147483648 to 2147483647,
  // both written without point or exponent and with at least one digit. "12.%" therefore fails
  // although its value is whole. "#", "!" and "$" leave the value as it is.
  const ParseCase cases[] = {
      {"12%", value(12)},
      {"12 %", value(12)},
      {"-32768%", value(-32768)},
      {"32767%", value(32767)},
      {"-32769%", failure(13)},
      {"32768%", failure(13)},
      {"1.5%", failure(13)},
      {"1E2%", failure(13)},     // an exponent letter: not an integer literal
      {"12.%", failure(13)},
      {"%", failure(13)},
      {"-%", failure(13)},
      {".&", failure(13)},
      {"..%", failure(13)},
      {"00000000000000000000012%", value(12)},
      {"2147483647&", value(2147483647)},
      {"-2147483648&", value(-2147483648.0)},
      {"2147483648&", failure(13)},
      {"1E999%", failure(13)},   // both apply: 13
      {"99999999999999999999999%", failure(13)},
      {"1.5#", value(1.5)},
      {"1.5!", value(1.5)},
      {"12$", value(12)},
  };
  expectParses(std::begin(cases), std::end(cases));
}

TEST(ParseNumber, RadixNumbers) {
  // Without a sign, written values from 8000 to FFFF wrap as 16 bits and those from 80000000 to
  // FFFFFFFF as 32 bits: &HFFFF is 65535 - 65536 = -1, while &H10000 stays 65536. A "&" suffix
  // keeps &HFFFF& at 65535, and a minus sign after the H also prevents the wrap: &H-FFFF is
  // -65535.
  const ParseCase cases[] = {
      {"&HFF", value(255)},
      {"&hff", value(255)},
      {"  &HFF", value(255)},
      {"&HFFFF", value(-1)},
      {"&HFFFF&", value(65535)},
      {"&H8000", value(-32768)},
      {"&H7FFF", value(32767)},
      {"&H10000", value(65536)},
      {"&HFFFFFFFF", value(-1)},
      {"&H80000000", value(-2147483648.0)},
      {"&H7FFFFFFF&", value(2147483647)},
      {"&17", value(15)},
      {"&O17", value(15)},
      {"&o17", value(15)},
      {"&178", value(15)},       // 8 ends an octal number
      {"&H-10", value(-16)},
      {"&H+10", value(16)},
      {"&H-1", value(-1)},
      {"&H-FFFF", value(-65535)},
      {"&H-80000000", value(-2147483648.0)},
      {"&H", value(0)},
      {"&", value(0)},
      {"&H 10", value(0)},       // nothing is ignored inside a radix number
      {"&H1G", value(1)},
      // Suffixes test the written value and the value.
      {"&HFFFF%", value(-1)},
      {"&H8000%", value(-32768)},
      {"&H10000%", failure(13)},
      {"&H-8000%", value(-32768)},
      {"&H-8001%", failure(13)},
      {"&HFFFFFFFF&", failure(13)},  // written 4294967295
      {"&H80000000&", failure(13)},
      {"&H-80000000&", value(-2147483648.0)},
      {"&H%", failure(13)},
      {"&H&", failure(13)},
      {"&%", failure(13)},
      // A CR before the "&" makes a decimal number without digits, and the "&" its suffix.
      {"\r&HFF", failure(13)},
  };
  expectParses(std::begin(cases), std::end(cases));
}

TEST(ToSingle, NarrowsWithOverflowAtTheTop) {
  // The three checks cover ordinary rounding, the largest finite single, and a value too small for
  // a single, which becomes negative zero (only the sign bit set) and raises nothing.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(toSingle(Extended::fromDouble(parseNumber("0.1")))), 0x3DCCCCCDu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(toSingle(Extended::fromDouble(parseNumber("3.4028235E+38")))), 0x7F7FFFFFu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(toSingle(Extended::fromDouble(parseNumber("-1E-50")))), 0x80000000u);
  try {
    (void)toSingle(Extended::fromDouble(parseNumber("3.5E+38")));
    // Reached only if toSingle returns, so a missing overflow fails the test instead of passing
    // unnoticed.
    ADD_FAILURE() << "3.5E+38 narrowed";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number(), 6);
  }
  // Text to double to single rounds twice, as the mapping does on purpose: 1.00000005960464478
  // lies above the single tie 1 + 2^-24 and alone would narrow to 1 + 2^-23, but its double is
  // that tie, which narrows to the even 1.
  EXPECT_EQ(toSingle(Extended::fromDouble(parseNumber("1.00000005960464478"))), 1.0f);
}

TEST(FloorWhole, RoundsDownAndKeepsTheSignOfZero) {
  // Negative fractions go down, not towards zero: -2.5 gives -3. The values 1e30 and 2^63 + 2^11
  // are already whole and lie beyond the signed 64-bit range, so a floor that went through such an
  // integer would break them.
  const std::pair<double, double> cases[] = {
      {-0.5, -1}, {0.5, 0}, {-7, -7}, {1e30, 1e30}, {-0.0, -0.0}, {2.5, 2}, {-2.5, -3}, {0x1p63 + 0x1p11, 0x1p63 + 0x1p11},
  };
  for (const auto& [x, expected] : cases) {
    const double floor = floorWhole(Extended::fromDouble(x)).toDouble();
    // Bits are compared because -0.0 must stay negative zero and 0.5 must give positive zero,
    // which == could not tell apart.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(floor), std::bit_cast<std::uint64_t>(expected)) << x;
  }
}

// Gives exact access to singles at the edges, such as the largest one or the neighbour just below
// 0.1, without relying on how a decimal literal rounds.
float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(FormatSingle, Examples) {
  // Text has at most seven significant digits, with a blank in place of a plus sign. Halves go
  // away from zero: 1234568.5 gives 1234569, where ties to even would give 1234568. Plain notation
  // is kept while seven places are enough: .0000012 fits, but 0.00000123 would need eight decimals
  // and becomes 1.23E-06. The same rule turns 10000000 into 1E+07.
  const std::pair<float, std::string_view> cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f, " 1"},
      {-1.0f, "-1"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.843f, " .843"},
      {12.5f, " 12.5"},
      {-3.25f, "-3.25"},
      {199.0f, " 199"},
      {1200.0f, " 1200"},
      {100000.0f, " 100000"},
      {1000000.0f, " 1000000"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      {-2147483648.0f, "-2.147484E+09"},
      {1234567.5f, " 1234568"},
      {1234568.5f, " 1234569"},
      {-1234568.5f, "-1234569"},
      {999999.9375f, " 999999.9"},
      {123456.7f, " 123456.7"},
      {0.1f, " .1"},
      {0.0000001f, " .0000001"},
      {0.0000012f, " .0000012"},
      {0.00000123f, " 1.23E-06"},
      {0.00000015f, " 1.5E-07"},
      {0.00000001f, " 1E-08"},
      {-0.000001f, "-.000001"},
      {1e38f, " 1E+38"},
      {single(0x7F7FFFFF), " 3.402823E+38"},   // the largest single
      {single(0x00000001), " 1.401298E-45"},   // the smallest denormal
      {single(0x3FFFFFFF), " 2"},              // just below 2: the rounding carries
      {single(0x3DCCCCCC), " 9.999999E-02"},   // just below 0.1
      {single(0x3DCCCCCD), " .1"},
      {-3.372e38f, "-3.372E+38"},
      {8388608.5f, " 8388608"},                // 2^23 + 0.5 is no single: ties to even on the way
      {25.0f, " 25"},
      {99999.99f, " 99999.99"},
      {0.000012345678f, " 1.234568E-05"},
  };
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(formatSingle(v), text) << std::hex << std::bit_cast<std::uint32_t>(v);
  }
}

TEST(DigitForm, SixteenDigitsAndTheDecimalExponent) {
  struct Case {
    // Given as bits so that each case names one exact single.
    std::uint32_t bits;
    std::string_view digits;
    // The point stands before the first digit, so the value is .digits times 10^exponent: 1 is .1
    // * 10^1 and has exponent 1, while .75 has exponent 0.
    int exponent;
    char sign;
  };
  // Digits are rounded at the sixteenth place and trailing zeros are dropped: 3.40282346638528859
  // ends in ...5289, and .75 leaves just "75".
  const Case cases[] = {
      {0x3F800000, "1", 1, ' '},                       // 1: the estimate is one short
      {0x3DCCCCCD, "1000000014901161", 0, ' '},        // .100000001490116119...
      {0x00000001, "1401298464324817", -44, ' '},      // 1.40129846432481707e-45
      {0x7F7FFFFF, "3402823466385289", 39, ' '},       // 3.40282346638528859...e38
      {0xBF400000, "75", 0, '-'},
      {0x4B189680, "1", 8, ' '},                       // 10000000
  };
  for (const auto& c : cases) {
    const DigitForm form = digitForm(single(c.bits));
    EXPECT_EQ(form.digitText(), c.digits) << std::hex << c.bits;
    EXPECT_EQ(form.exponent, c.exponent) << std::hex << c.bits;
    EXPECT_EQ(form.sign, c.sign) << std::hex << c.bits;
  }
}

TEST(ScaleByPowerOfTen, ExactWhereTheFactorsAre) {
  // 10^27 = 5^27 * 2^27 and 5^27 < 2^64: F(3) * F(24) is exact.
  const Extended exact = scaleByPowerOfTen(Extended::fromInteger(1), 27);
  // 5^27 has 63 bits, so one shift to the left sets the top bit of the 64-bit significand. The
  // exponent follows from 10^27 lying between 2^89 and 2^90.
  EXPECT_EQ(exact.significand(), std::uint64_t{7450580596923828125} << 1);
  EXPECT_EQ(exact.biasedExponent(), 16383 + 89);
  const Extended x = Extended::fromDouble(12.5);
  // Scaling by 10^0 must return the value unchanged, without any rounding.
  EXPECT_TRUE(scaleByPowerOfTen(x, 0) == x);
  EXPECT_TRUE(scaleByPowerOfTen(x, 7) == Extended::fromInteger(125000000));
  // The ends of the range: 10^17 * 10^-346 and 10^17 * 10^314 are still extended values.
  EXPECT_EQ(scaleByPowerOfTen(Extended::fromInteger(100000000000000000), -346).toDouble(), 0.0);
  // The product is 10^331, about 2^1099 and too large for a finite double, so the exponent is
  // checked directly instead of a converted value.
  EXPECT_GT(scaleByPowerOfTen(Extended::fromInteger(100000000000000000), 314).biasedExponent(), 16383 + 1024);
}

// The coordinate mapping's chains, through these operations.
const float kVerticalScale = std::bit_cast<float>(0x3F57CED9u);

// Narrows to single before the floor, and that order shows in the result: 12.99999999 becomes the
// single 13 and prints as 13, where flooring the double first would give 12.
std::string plainValue(std::string_view line) {
  const float v = toSingle(Extended::fromDouble(parseNumber(line)));
  return formatSingle(toSingle(floorWhole(Extended::fromSingle(v))));
}

// Unlike plainValue, this multiplies the parsed double without narrowing it first, and narrows
// only after the floor. For "20.0" and base 199 the product is about 16.86, its floor 16, and the
// result 183. It also lets "4E+38" through, since the scaled value of about 3.372E+38 fits a
// single.
std::string verticalValue(std::string_view line, float base) {
  const Extended product = Extended::fromSingle(kVerticalScale) * Extended::fromDouble(parseNumber(line));
  const float s = toSingle(floorWhole(product));
  return formatSingle(toSingle(Extended::fromSingle(base) - Extended::fromSingle(s)));
}

// The sum and the quotient stay Extended until after the floor, so no half is lost on the way: 3
// and 0 give 1.5 and then 1.
std::string fillValue(float rawX2, float rawX3) {
  const Extended q = (Extended::fromSingle(rawX3) + Extended::fromSingle(rawX2)) / Extended::fromSingle(2.0f);
  return formatSingle(toSingle(floorWhole(q)));
}

TEST(CoordinateChains, ExamplesOfTheMapping) {
  const std::pair<std::string_view, std::string_view> plain[] = {
      {"10.0", " 10"}, {"110.5", " 110"}, {"-3.5", "-4"}, {"25.9", " 25"}, {"12.99999999", " 13"},
      {"-0.0", " 0"}, {"-1E-50", " 0"}, {"12345678", " 1.234568E+07"},
  };
  for (const auto& [line, text] : plain) EXPECT_EQ(plainValue(line), text) << line;
  // Since the floor comes before the subtraction, negative input rounds away from the base: -10
  // scales to about -8.43, floors to -9 and gives 199 + 9 = 208.
  const std::pair<std::string_view, std::string_view> vertical[] = {
      {"0", " 199"}, {"20.0", " 183"}, {"100.0", " 115"}, {"-10", " 208"}, {"236.0", " 1"}, {"237", " 0"},
      {"250", "-11"}, {"1000", "-643"}, {"-1", " 200"}, {"4E+38", "-3.372E+38"},
  };
  for (const auto& [line, text] : vertical) EXPECT_EQ(verticalValue(line, 199.0f), text) << line;
  EXPECT_EQ(verticalValue("10", 191.0f), " 183");
  EXPECT_EQ(fillValue(100.0f, 0.0f), " 50");
  EXPECT_EQ(fillValue(3.0f, 0.0f), " 1");
}

TEST(CoordinateChains, TheSingleScaleDecidesTheFloor) {
  const Extended thousand = Extended::fromDouble(1000.0);
  const Extended product = Extended::fromSingle(kVerticalScale) * thousand;
  // 14142169 * 2^-24 * 1000 is exact: just below 843, where the decimal 0.843 would give 843 itself.
  EXPECT_EQ(product.toDouble(), 842.999994754791259765625);
  // The full product is floored here, so the tiny gap below 843 counts and the result is 842. That
  // is why "1000" gives -643 in the table above.
  EXPECT_TRUE(floorWhole(product) == Extended::fromInteger(842));
}

TEST(CoordinateChains, OverflowWhenNarrowed) {
  // The three chains fail at different steps. Here the first narrowing overflows; in the next line
  // it is the scaled value, about 3.456E+38, that exceeds the largest single; in the last, parsing
  // already rejects the text with 13.
  EXPECT_EQ(failureOf([] { (void)plainValue("4E+38"); }), 6);
  EXPECT_EQ(failureOf([] { (void)verticalValue("4.1E+38", 199.0f); }), 6);
  EXPECT_EQ(failureOf([] { (void)plainValue("1.5%"); }), 13);
}

}  // namespace
}  // namespace quilmar
