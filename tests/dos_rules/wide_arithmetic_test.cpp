#include "dos_rules/wide_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quilmar {
namespace {

constexpr UInt128 wide(std::uint64_t high, std::uint64_t low) {
  return (static_cast<UInt128>(high) << 64) | low;
}

TEST(WideArithmetic, ProductKeepsEveryBit) {
  const UInt128 largest = multiplyWide(~std::uint64_t{0}, ~std::uint64_t{0});
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  EXPECT_EQ(highHalf(largest), 0xFFFFFFFFFFFFFFFEu);
  EXPECT_EQ(lowHalf(largest), 1u);
  const UInt128 mixed = multiplyWide(0x123456789ABCDEF0u, 0x0FEDCBA987654321u);
  EXPECT_EQ(highHalf(mixed), 0x0121FA00AD77D742u);
  EXPECT_EQ(lowHalf(mixed), 0x2236D88FE5618CF0u);
}

TEST(WideArithmetic, BitWidthCountsAcrossBothHalves) {
  EXPECT_EQ(bitWidth(0), 0);
  EXPECT_EQ(bitWidth(1), 1);
  EXPECT_EQ(bitWidth(wide(0, ~std::uint64_t{0})), 64);
  EXPECT_EQ(bitWidth(wide(1, 0)), 65);
  EXPECT_EQ(bitWidth(wide(0x8000000000000000u, 0)), 128);
}

TEST(WideArithmetic, StickyShiftKeepsTheLostBits) {
  struct Case {
    UInt128 value;
    unsigned shift;
    UInt128 expected;
  };
  const Case cases[] = {
      {0b1000, 3, 0b1},            // nothing lost
      {0b1001, 3, 0b1},            // lost 001 folds into bit 0, already set
      {0b10001, 3, 0b11},          // lost 001 sets bit 0
      {0b10000, 0, 0b10000},       // no shift
      {wide(1, 0), 64, 1},         // exactly 2^64
      {wide(1, 1), 64, 1},
      {wide(2, 1), 64, 3},
      {wide(0x8000000000000000u, 0), 127, 1},
      {wide(0, 1), 128, 1},        // everything shifted out: only the sticky bit stays
      {wide(0, 1), 5000, 1},
      {0, 5000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(shiftRightSticky(c.value, c.shift) == c.expected)
        << std::hex << highHalf(c.value) << ":" << lowHalf(c.value) << " >> " << std::dec << c.shift;
  }
}

TEST(WideArithmetic, RoundingBreaksTiesToEven) {
  struct Case {
    UInt128 value;
    unsigned shift;
    bool sticky;
    UInt128 expected;
  };
  const Case cases[] = {
      {0b1011, 2, false, 0b11},   // .11 above half: up
      {0b1001, 2, false, 0b10},   // .01 below half: down
      {0b1010, 2, false, 0b10},   // .10 tie, kept 10 even: stays
      {0b1110, 2, false, 0b100},  // .10 tie, kept 11 odd: up
      {0b1010, 2, true, 0b11},    // the sticky part lifts a tie above half
      {0b1001, 2, true, 0b10},    // but never lifts what is below half
      {0b1111, 0, false, 0b1111},
      {~UInt128{0}, 64, false, wide(1, 0)},  // carries out of the kept bits
      {wide(0x8000000000000000u, 0), 128, false, 0},  // exactly half of 2^128: tie to 0
      {wide(0x8000000000000000u, 0), 128, true, 1},
      {wide(0x8000000000000001u, 0), 128, false, 1},
      {~UInt128{0}, 129, true, 0},  // below one half, whatever the sticky part
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(shiftRightRoundingToEven(c.value, c.shift, c.sticky) == c.expected)
        << std::hex << highHalf(c.value) << ":" << lowHalf(c.value) << " >> " << std::dec << c.shift
        << " sticky " << c.sticky;
  }
}

}  // namespace
}  // namespace quilmar
