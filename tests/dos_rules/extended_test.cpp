/*
 * Checks Extended, an 80-bit floating-point value, on hand-picked numbers with known bit patterns,
 * so it needs no x87 hardware. Values are built from parts or widened from doubles, singles and
 * integers, then put through arithmetic, floor and narrowing. Results are compared by their bits
 * wherever rounding or the sign of a zero matters. Operations that leave the range must raise
 * failure 6, which failureOf returns as a number, with 0 for no failure.
 */
#include "dos_rules/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "dos_rules/run_failure.h"
#include "support/failure_of.h"

namespace quilmar {
namespace {

// The format stores the leading 1 of a normal number explicitly, in bit 63, so this significand
// alone means exactly 1.0 times the power of two.
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

Extended parts(bool negative, std::uint16_t biased, std::uint64_t significand) {
  return Extended::fromParts(negative, biased, significand);
}

// 2^e as an extended value.
Extended powerOfTwo(int e) { return parts(false, static_cast<std::uint16_t>(16383 + e), kLeadingBit); }

// Compares the three fields rather than using ==, which holds +0 and -0 equal and would let a
// wrong sign through.
void expectParts(const Extended& x, bool negative, std::uint16_t biased, std::uint64_t significand) {
  EXPECT_EQ(x.negative(), negative);
  EXPECT_EQ(x.biasedExponent(), biased) << std::hex << x.biasedExponent();
  EXPECT_EQ(x.significand(), significand) << std::hex << x.significand();
}

TEST(Extended, WideningIsExact) {
  expectParts(Extended::fromDouble(1.0), false, 16383, kLeadingBit);
  expectParts(Extended::fromDouble(-0.0), true, 0, 0);
  // The 53 bits of the double 0.1 move up by 11 and zeros follow, hence the ending D000. The
  // result is the double's value, not the extended number nearest to 0.1.
  expectParts(Extended::fromDouble(0.1), false, 16379, 0xCCCCCCCCCCCCD000);
  // The least double denormal, 2^-1074, is normal in extended.
  expectParts(Extended::fromDouble(std::bit_cast<double>(std::uint64_t{1})), false, 16383 - 1074, kLeadingBit);
  // The single's stored bits 57CED9 get their hidden leading bit, giving D7CED9, which moves up by
  // 40. Its exponent 126 - 127 = -1 becomes 16382.
  expectParts(Extended::fromSingle(std::bit_cast<float>(0x3F57CED9u)), false, 16382, 0xD7CED90000000000);
  // A denormal has to be normalized: 3 * 2^-149 is 1.5 * 2^-148, so the significand starts with
  // the bits 11.
  expectParts(Extended::fromSingle(std::bit_cast<float>(0x00000003u)), false, 16383 - 148, 0xC000000000000000);
  // The magnitude 2^63 doesn't fit a signed 64-bit integer, so plain signed negation would
  // overflow here.
  expectParts(Extended::fromInteger(std::numeric_limits<std::int64_t>::min()), true, 16383 + 63, kLeadingBit);
  expectParts(Extended::fromInteger(-1), true, 16383, kLeadingBit);
  expectParts(Extended::fromInteger(0), false, 0, 0);
  EXPECT_EQ(failureOf([] { Extended::fromDouble(std::numeric_limits<double>::infinity()); }), 6);
  EXPECT_EQ(failureOf([] { Extended::fromSingle(std::numeric_limits<float>::quiet_NaN()); }), 6);
}

// The signs follow IEEE rounding to nearest: a sum of opposite zeros is +0, of two negative zeros
// -0, and products and quotients combine the signs of their operands. Comparisons ignore the sign
// of a zero.
TEST(Extended, ZerosKeepTheirSignsAsTheHardwareDoes) {
  const Extended plus = Extended::fromInteger(0);
  const Extended minus = -plus;
  const Extended three = Extended::fromInteger(3);
  EXPECT_FALSE((plus + minus).negative());
  EXPECT_TRUE((minus + minus).negative());
  EXPECT_FALSE((three - three).negative());  // an exact zero difference is +0
  EXPECT_FALSE((-three + three).negative());
  EXPECT_TRUE((minus * three).negative());
  EXPECT_TRUE((minus / three).negative());
  EXPECT_TRUE(minus == plus);
  EXPECT_FALSE(minus < plus);
  EXPECT_TRUE(minus < three && -three < minus);
}

TEST(Extended, RangeEndsRaiseOverflow) {
  const Extended largest = parts(false, 0x7FFE, ~std::uint64_t{0});
  EXPECT_EQ(failureOf([&] { (void)(largest + largest); }), 6);
  EXPECT_EQ(failureOf([&] { (void)(largest * Extended::fromInteger(2)); }), 6);
  // A default Extended is zero; dividing by it raises the same failure 6 as a result too large.
  EXPECT_EQ(failureOf([&] { (void)(Extended::fromInteger(1) / Extended()); }), 6);
  // 1 is far less than half the last bit of the largest value, so the sum rounds back to it and
  // nothing is raised.
  EXPECT_EQ(failureOf([&] { (void)(largest + Extended::fromInteger(1)); }), 0);
  // The least extended denormal halved is a tie between 0 and itself: to the even 0.
  const Extended leastDenormal = parts(false, 0, 1);
  expectParts(leastDenormal / Extended::fromInteger(2), false, 0, 0);
  // Three quarters of the least denormal is nearer to 1 unit than to 0, so it rounds up.
  expectParts(leastDenormal * Extended::fromDouble(0.75), false, 0, 1);
  // Biased exponents 0 and 1 share one scale, so crossing into the denormals just subtracts 1 from
  // the significand and loses nothing.
  expectParts(parts(false, 1, kLeadingBit) - leastDenormal, false, 0, kLeadingBit - 1);
}

TEST(Extended, FloorGoesDownExactly) {
  struct Case {
    Extended x;
    Extended expected;
  };
  const Case cases[] = {
      {Extended::fromDouble(-0.5), Extended::fromInteger(-1)},
      {Extended::fromDouble(0.5), Extended::fromInteger(0)},
      {Extended::fromInteger(-7), Extended::fromInteger(-7)},
      {Extended::fromDouble(1e30), Extended::fromDouble(1e30)},
      {Extended::fromDouble(16.86), Extended::fromInteger(16)},
      {Extended::fromDouble(-8.43), Extended::fromInteger(-9)},
      {Extended::fromDouble(-1e-300), Extended::fromInteger(-1)},
      // Just below 2^63 with a fraction: the negative floor carries into a new binade.
      {parts(true, 16383 + 62, ~std::uint64_t{0}), parts(true, 16383 + 63, kLeadingBit)},
      {parts(false, 16383 + 62, ~std::uint64_t{0}), parts(false, 16383 + 62, ~std::uint64_t{1})},
      {parts(true, 0, 5), Extended::fromInteger(-1)},  // a denormal
  };
  for (const auto& c : cases) {
    const Extended floor = c.x.floor();
    EXPECT_TRUE(floor == c.expected) << c.x.toDouble() << " gives " << floor.toDouble();
    // The == above can't tell -0 from +0, so the sign is checked on its own.
    EXPECT_EQ(floor.negative(), c.expected.negative()) << c.x.toDouble();
  }
  EXPECT_TRUE(Extended::fromDouble(-0.0).floor().negative());
  EXPECT_FALSE(Extended::fromDouble(0.25).floor().negative());
}

TEST(Extended, NarrowingRoundsOnceAndOverflowsAtTheRoundingBoundary) {
  // 2^128 - 2^104 is the largest single; from 2^128 - 2^103 on the rounding leaves the range.
  const Extended largestSingle = parts(false, 16383 + 127, 0xFFFFFF0000000000);
  // Exactly half a unit above the largest single. Its last kept bit is 1, so the tie goes to the
  // even neighbour, 2^128, which is out of range; one bit less, below, rounds down and stays in.
  const Extended boundary = parts(false, 16383 + 127, 0xFFFFFF8000000000);
  const Extended belowBoundary = parts(false, 16383 + 127, 0xFFFFFF7FFFFFFFFF);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(largestSingle.toSingle()), 0x7F7FFFFFu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(belowBoundary.toSingle()), 0x7F7FFFFFu);
  EXPECT_EQ(failureOf([&] { (void)boundary.toSingle(); }), 6);
  EXPECT_EQ(failureOf([&] { (void)(-boundary).toSingle(); }), 6);
  // 2^1024 - 2^970 for a double.
  EXPECT_EQ(failureOf([] { (void)parts(false, 16383 + 1023, 0xFFFFFFFFFFFFFC00).toDouble(); }), 6);
  // A double drops the low 11 bits. Here they are 0x3FF, just under the half 0x400, so the value
  // rounds down to the largest double.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(parts(false, 16383 + 1023, 0xFFFFFFFFFFFFFBFF).toDouble()),
            0x7FEFFFFFFFFFFFFFu);
  // One rounding, not two: 1 + 2^-24 + 2^-60 goes up to 1 + 2^-23 as a single, where rounding to
  // double first would leave the tie 1 + 2^-24 and then fall to 1.
  const Extended justAboveTie = parts(false, 16383, kLeadingBit | (std::uint64_t{1} << 39) | 8);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(justAboveTie.toSingle()), 0x3F800001u);
  // The double has no room for 2^-60, so going through it loses the bit that breaks the tie. This
  // pins that the two ways really differ for this value.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(justAboveTie.toDouble())), 0x3F800000u);
  // Gradual underflow: denormal singles, then a zero of the same sign.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(powerOfTwo(-149).toSingle()), 0x00000001u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(powerOfTwo(-150).toSingle()), 0x00000000u);  // tie to even
  EXPECT_EQ(std::bit_cast<std::uint32_t>((-powerOfTwo(-151)).toSingle()), 0x80000000u);
  // 1.5 units of the least denormal lie midway between 1 and 2, and the even one is 2.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(parts(false, 16383 - 149, 0xC000000000000000).toSingle()), 0x00000002u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(powerOfTwo(-1074).toDouble()), 0x0000000000000001u);
}

}  // namespace
}  // namespace quilmar
