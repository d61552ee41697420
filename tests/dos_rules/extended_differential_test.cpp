// Extended against the x87 unit itself: the hardware's long double has the same format and, with
// the default control word, rounds every operation to 64 bits, nearest, ties to even.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

#include "dos_rules/extended.h"
#include "dos_rules/run_failure.h"
#include "dos_rules/wide_arithmetic.h"
#include "support/random.h"

namespace quilmar {
namespace {

#if LDBL_MANT_DIG == 64

constexpr int kPairsPerOperation = 1'000'000;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

long double toHardware(const Extended& x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.significand();
  const std::uint16_t top = static_cast<std::uint16_t>(x.biasedExponent() | (x.negative() ? 0x8000 : 0));
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

struct HardwareBits {
  std::uint64_t significand;
  std::uint16_t top;  // sign and biased exponent
  friend bool operator==(const HardwareBits&, const HardwareBits&) = default;
};

HardwareBits bitsOf(long double value) {
  HardwareBits bits{};
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.top, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return bits;
}

HardwareBits bitsOf(const Extended& x) {
  return {x.significand(), static_cast<std::uint16_t>(x.biasedExponent() | (x.negative() ? 0x8000 : 0))};
}

std::string show(const HardwareBits& bits) {
  std::ostringstream out;
  out << std::hex << std::setfill('0') << std::setw(4) << bits.top << ':' << std::setw(16) << bits.significand;
  return out.str();
}

Extended make(Random& random, int lowBiased, int highBiased) {
  const int biased = random.between(lowBiased, highBiased);
  std::uint64_t significand = random.next();
  if (biased == 0) {
    significand >>= random.between(1, 63);  // a denormal
  } else {
    significand |= kLeadingBit;
  }
  // Short significands make exact results and ties common.
  if (random.between(0, 3) == 0) significand &= ~std::uint64_t{0} << random.between(0, 62);
  if (significand == 0) significand = kLeadingBit;
  return Extended::fromParts(random.coin(), static_cast<std::uint16_t>(biased), significand);
}

enum class Operation { Add, Subtract, Multiply, Divide };

Extended apply(Operation operation, const Extended& a, const Extended& b) {
  switch (operation) {
    case Operation::Add: return a + b;
    case Operation::Subtract: return a - b;
    case Operation::Multiply: return a * b;
    case Operation::Divide: return a / b;
  }
  return {};
}

long double apply(Operation operation, long double a, long double b) {
  switch (operation) {
    case Operation::Add: return a + b;
    case Operation::Subtract: return a - b;
    case Operation::Multiply: return a * b;
    case Operation::Divide: return a / b;
  }
  return 0;
}

// Operand pairs of several kinds: ordinary, exponents close together (cancellation), near the top
// of the range, near and in the denormal range, and exact ties for the operation at hand.
void makePair(Random& random, Operation operation, Extended& a, Extended& b) {
  constexpr int kOne = 16383;
  switch (random.between(0, 9)) {
    case 0:
    case 1:
      a = make(random, kOne - 300, kOne + 300);
      b = make(random, kOne - 300, kOne + 300);
      return;
    case 2:
    case 3: {
      a = make(random, kOne - 10, kOne + 10);
      const int near = a.biasedExponent() + random.between(-66, 66);
      b = make(random, near, near);
      return;
    }
    case 4:  // near overflow
      a = make(random, 0x7FFE - 70, 0x7FFE);
      b = operation == Operation::Multiply ? make(random, kOne - 8, kOne + 8)
          : operation == Operation::Divide ? make(random, kOne - 8, kOne)
                                           : make(random, 0x7FFE - 70, 0x7FFE);
      return;
    case 5:  // near and in the denormal range
      a = make(random, 0, 70);
      b = operation == Operation::Multiply || operation == Operation::Divide ? make(random, kOne - 70, kOne + 70)
                                                                             : make(random, 0, 70);
      return;
    case 6: {  // a power of two as the second operand: exact quotients, denormal ties
      a = make(random, 0, 200);
      const int biased = random.between(kOne - 64, kOne + 64);
      b = Extended::fromParts(random.coin(), static_cast<std::uint16_t>(biased), kLeadingBit);
      return;
    }
    default: {  // exact ties
      if (operation == Operation::Multiply) {
        // An odd 33-bit number times an odd 32-bit number with 65 bits: the last bit is a half.
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        do {
          x = (random.next() >> 31) | (std::uint64_t{1} << 32) | 1;
          y = (random.next() >> 32) | (std::uint64_t{1} << 31) | 1;
        } while (highHalf(multiplyWide(x, y)) == 0);
        a = Extended::fromParts(random.coin(), static_cast<std::uint16_t>(random.between(kOne - 100, kOne + 100)), x << 31);
        b = Extended::fromParts(random.coin(), static_cast<std::uint16_t>(random.between(kOne - 100, kOne + 100)), y << 32);
        return;
      }
      if (operation == Operation::Divide) {
        // A quotient cannot be a tie between normal numbers; between denormals it can: a divided
        // by the power of two that puts its last set bit half a denormal unit below the last.
        const int biased = random.between(1, 64);
        const std::uint64_t significand = random.next() | kLeadingBit;
        const int lastBit = std::countr_zero(significand);
        a = Extended::fromParts(random.coin(), static_cast<std::uint16_t>(biased), significand);
        b = Extended::fromParts(random.coin(), static_cast<std::uint16_t>(kOne + biased + lastBit), kLeadingBit);
        return;
      }
      // Two significands with bit 63 set and the same exponent sum to 65 bits; or the second one
      // is exactly half a unit of the first.
      a = make(random, kOne - 100, kOne + 100);
      if (random.coin()) {
        b = Extended::fromParts(random.coin() ? a.negative() : !a.negative(), a.biasedExponent(),
                                random.next() | kLeadingBit);
      } else {
        b = Extended::fromParts(random.coin(), static_cast<std::uint16_t>(a.biasedExponent() - 64), kLeadingBit);
      }
      return;
    }
  }
}

// Runs the operation on many pairs; an infinite hardware result must be an Overflow here.
void compareOperation(Operation operation, std::uint64_t seed) {
  Random random(seed);
  int mismatches = 0;
  std::string first;
  for (int i = 0; i < kPairsPerOperation; ++i) {
    Extended a;
    Extended b;
    makePair(random, operation, a, b);
    const long double expected = apply(operation, toHardware(a), toHardware(b));
    Extended result;
    int failure = 0;
    try {
      result = apply(operation, a, b);
    } catch (const RunFailure& raised) {
      failure = raised.number();
    }
    const bool same = std::isinf(expected) ? failure == 6 : failure == 0 && bitsOf(result) == bitsOf(expected);
    if (!same && mismatches++ == 0) {
      first = show(bitsOf(a)) + " and " + show(bitsOf(b)) + ": " +
              (failure != 0 ? "failure " + std::to_string(failure) : show(bitsOf(result))) + ", hardware " +
              show(bitsOf(expected));
    }
  }
  EXPECT_EQ(mismatches, 0) << "first: " << first;
}

TEST(ExtendedAgainstX87, Addition) { compareOperation(Operation::Add, 1); }
TEST(ExtendedAgainstX87, Subtraction) { compareOperation(Operation::Subtract, 2); }
TEST(ExtendedAgainstX87, Multiplication) { compareOperation(Operation::Multiply, 3); }
TEST(ExtendedAgainstX87, Division) { compareOperation(Operation::Divide, 4); }

TEST(ExtendedAgainstX87, ComparisonsAndFloor) {
  Random random(5);
  int mismatches = 0;
  for (int i = 0; i < kPairsPerOperation; ++i) {
    Extended a;
    Extended b;
    makePair(random, Operation::Subtract, a, b);
    if (random.between(0, 7) == 0) b = random.coin() ? a : -a;
    const long double ha = toHardware(a);
    const long double hb = toHardware(b);
    if ((a < b) != (ha < hb) || (a == b) != (ha == hb) || (a <= b) != (ha <= hb)) ++mismatches;
    // Whole numbers of any size up to 2^64 and fractions around them.
    const Extended c = make(random, 16383 - 2, 16383 + 66);
    if (!(bitsOf(c.floor()) == bitsOf(std::floor(toHardware(c))))) {
      ADD_FAILURE() << "floor of " << show(bitsOf(c)) << ": " << show(bitsOf(c.floor()));
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Narrowing: random values over the whole single and double ranges, their denormals, ties at the
// last kept bit, and the overflow boundaries.
TEST(ExtendedAgainstX87, NarrowingToSingleAndDouble) {
  Random random(6);
  int mismatches = 0;
  std::string first;
  auto note = [&](const std::string& what) {
    if (mismatches++ == 0) first = what;
  };
  for (int i = 0; i < kPairsPerOperation; ++i) {
    const bool toSingle = random.coin();
    const int low = toSingle ? 16383 - 152 : 16383 - 1078;
    const int high = toSingle ? 16383 + 128 : 16383 + 1024;
    Extended x = make(random, low, high);
    if (random.between(0, 3) == 0) {
      // A tie at the last bit the destination keeps (denormals keep fewer).
      const int kept = toSingle ? 24 : 53;
      const int dropped = 64 - kept + random.between(0, 3);
      std::uint64_t significand = (x.significand() & (~std::uint64_t{0} << dropped)) | (std::uint64_t{1} << (dropped - 1));
      x = Extended::fromParts(x.negative(), x.biasedExponent(), significand);
    }
    const long double hardware = toHardware(x);
    try {
      if (toSingle) {
        const float expected = static_cast<float>(hardware);
        const float got = x.toSingle();
        if (std::isinf(expected) || std::memcmp(&expected, &got, sizeof got) != 0) note("single of " + show(bitsOf(x)));
      } else {
        const double expected = static_cast<double>(hardware);
        const double got = x.toDouble();
        if (std::isinf(expected) || std::memcmp(&expected, &got, sizeof got) != 0) note("double of " + show(bitsOf(x)));
      }
    } catch (const RunFailure& failure) {
      const bool overflows = toSingle ? std::isinf(static_cast<float>(hardware)) : std::isinf(static_cast<double>(hardware));
      if (!overflows || failure.number() != 6) note("failure for " + show(bitsOf(x)));
    }
  }
  EXPECT_EQ(mismatches, 0) << "first: " << first;
}

TEST(ExtendedAgainstX87, WideningIsExact) {
  Random random(7);
  for (int i = 0; i < 100'000; ++i) {
    std::uint64_t bits = random.next();
    if (random.between(0, 7) == 0) bits &= 0x800FFFFFFFFFFFFFu;  // double denormals
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) {
      ASSERT_EQ(bitsOf(Extended::fromDouble(d)), bitsOf(static_cast<long double>(d))) << bits;
    }
    auto singleBits = static_cast<std::uint32_t>(bits);
    if (random.between(0, 7) == 0) singleBits &= 0x807FFFFFu;
    float f;
    std::memcpy(&f, &singleBits, sizeof f);
    if (std::isfinite(f)) {
      ASSERT_EQ(bitsOf(Extended::fromSingle(f)), bitsOf(static_cast<long double>(f))) << singleBits;
    }
    const auto integer = static_cast<std::int64_t>(random.next() >> random.between(0, 63));
    ASSERT_EQ(bitsOf(Extended::fromInteger(integer)), bitsOf(static_cast<long double>(integer))) << integer;
  }
}

#else

TEST(ExtendedAgainstX87, Skipped) {
  GTEST_SKIP() << "long double has a " << LDBL_MANT_DIG
               << "-bit significand on this machine, not the x87 64 bits: no hardware oracle";
}

#endif

}  // namespace
}  // namespace quilmar
