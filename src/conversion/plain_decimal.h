#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "conversion/value_slots.h"
#include "dos_rules/wide_arithmetic.h"
#include "services/padded_line.h"
#include "services/power_of_ten_table.h"
#include "services/whole_text.h"

// The coordinate mapper's fast path for the common value line, a plain decimal, inline where the
// readers take their values: a value it cannot settle goes to the general path.
namespace quilmar::plain_decimal {

// Wholes below this are exact in a single, and so are their sums with a base of the same bound.
inline constexpr std::uint64_t kWholeBound = std::uint64_t{1} << 22;

// A slot written in place, its text's sixteen bytes (the first in the lowest byte of `low`) in
// one store: the statement takes them with one load of that size, which a store of the same
// bytes hands on at once, where several smaller ones would first have to reach memory.
[[gnu::always_inline]] inline void storeSlot(NumberSlot& slot, std::uint64_t low, std::uint64_t high,
                                             std::size_t size, float whole) {
  if constexpr (std::endian::native == std::endian::big) {
    low = __builtin_bswap64(low);
    high = __builtin_bswap64(high);
  }
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slot.text.room()),
                   _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#else
  char bytes[SlotText::kRoom];
  std::memcpy(bytes, &low, sizeof low);
  std::memcpy(bytes + sizeof low, &high, sizeof high);
  std::memcpy(slot.text.room(), bytes, sizeof bytes);
#endif
  slot.text.setSize(size);
  slot.whole = whole;
}

// A whole below kShortWholeBound in size, exact in a single.
[[gnu::always_inline]] inline void shortWholeSlot(std::int32_t whole, NumberSlot& slot) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  const std::size_t size = shortWholeWords(whole, low, high);
  storeSlot(slot, low, high, size, static_cast<float>(whole));
}

// The slot of a floor the line spells itself: a positive whole part written without a leading
// zero is the number text's digits, after its blank, with no digit worked out.
[[gnu::always_inline]] inline bool spelledWholeSlot(std::uint64_t wholeBytes, int wholeDigits,
                                                    std::int32_t whole, NumberSlot& slot) {
  if (whole < 0 || wholeDigits == 0 || (wholeDigits > 1 && (wholeBytes & 0xFF) == '0')) return false;
  // A blank, then at most seven digits; the room's bytes after the text mean nothing.
  storeSlot(slot, wholeBytes << 8 | ' ', 0, static_cast<std::size_t>(wholeDigits) + 1,
            static_cast<float>(whole));
  return true;
}

// The common value line: a sign, digits and at most one point, nothing else; at most seven
// digits before the point. Only its first digits are kept: |v| lies in
// [wholePart + fraction / 10^fractionDigits, that + 10^-fractionDigits) when digits were
// dropped after them, and is that exactly when none were.
struct PlainDecimal {
  bool negative = false;
  // The whole part's digits as they stand, the first in the lowest byte, and how many there are.
  std::uint64_t wholeBytes = 0;
  int wholeDigits = 0;
  std::uint64_t wholePart = 0;
  // The eight bytes after the point as they stand, the first in the lowest byte; the kept
  // fraction digits are the first fractionDigits of them (fractionValue).
  std::uint64_t fractionBytes = 0;
  int fractionDigits = 0;
  bool dropped = false;
};

// Eight bytes of a line, the first in the lowest byte whatever the machine.
[[gnu::always_inline]] inline std::uint64_t eightBytes(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// A bit for each of the 32 bytes from p that is not a digit, bit i for byte i.
[[gnu::always_inline]] inline std::uint32_t nonDigits(const char* p) {
#if defined(__SSE2__)
  const __m128i belowZero = _mm_set1_epi8('0' - 1);
  const __m128i aboveNine = _mm_set1_epi8('9' + 1);
  auto sixteen = [&](const char* from) __attribute__((always_inline)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, belowZero), _mm_cmplt_epi8(v, aboveNine));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(digit)) ^ 0xFFFFu;
  };
  return sixteen(p) | sixteen(p + 16) << 16;
#else
  std::uint32_t bits = 0;
  for (int i = 0; i < 32; ++i) bits |= std::uint32_t{p[i] < '0' || p[i] > '9'} << i;
  return bits;
#endif
}

// The digit bits of the first 0 to 8 bytes of a word.
inline constexpr std::array<std::uint64_t, 9> kDigitBits = [] {
  std::array<std::uint64_t, 9> masks{};
  for (std::size_t count = 0; count < masks.size(); ++count) {
    masks[count] = count == 8 ? 0x0F0F0F0F0F0F0F0Fu : 0x0F0F0F0F0F0F0F0Fu & ((std::uint64_t{1} << (8 * count)) - 1);
  }
  return masks;
}();

// The value of the first `count` (0 to 8) digits of `word`.
[[gnu::always_inline]] inline std::uint64_t digitsValue(std::uint64_t word, int count) {
  // Leading zeros come in below the digits: byte 0 holds the first of eight digits. No digits
  // leave nothing to move, so the shift may wrap to 0 then.
  const auto digits = static_cast<unsigned>(count);
  std::uint64_t x = (word & kDigitBits[digits]) << ((64 - 8 * digits) & 63);
  x = (x * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FFu;
  x = (x * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFFu;
  return (x * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

// The most fraction digits kept, and the most digits kept in all: twelve digits times a
// single's significand fit 64 bits (10^12 < 2^40).
inline constexpr int kKeptFractionDigits = 8;
inline constexpr int kKeptDigits = 12;

// Reads the plain decimal, the digits found sixteen bytes at a time and read eight at a time: no
// branch depends on the digits. Says false for anything else.
// It reads the sign and 32 bytes after it, whatever the line's length; the mask of the line's end
// keeps the bytes beyond it from counting.
inline constexpr std::size_t kPlainDecimalReach = 1 + 32;
static_assert(PaddedLine::reaches(kPlainDecimalReach));

[[gnu::always_inline]] inline bool readPlainDecimal(PaddedLine line, PlainDecimal& number) {
  const char* p = line.data();
  std::size_t size = line.size();
  const bool signed_ = size > 0 && (*p == '-' || *p == '+');
  number.negative = signed_ && *p == '-';
  p += signed_;
  size -= signed_;
  if (size > 19) return false;
  // The first byte that is not a digit, the end counted as one, must be the point or the end;
  // after the point, only the end.
  const std::uint32_t stops = nonDigits(p) | ~std::uint32_t{0} << size;
  const int wholeDigits = std::countr_zero(stops);
  if (wholeDigits > 7) return false;
  int fractionDigits = 0;
  if (static_cast<std::size_t>(wholeDigits) != size) {
    if (p[wholeDigits] != '.') return false;
    const std::uint32_t afterPoint = stops & ~((2u << wholeDigits) - 1);
    if (static_cast<std::size_t>(std::countr_zero(afterPoint)) != size) return false;
    fractionDigits = static_cast<int>(size) - wholeDigits - 1;
  }
  if (wholeDigits + fractionDigits == 0) return false;
  const int kept = std::min(std::min(fractionDigits, kKeptFractionDigits), kKeptDigits - wholeDigits);
  number.wholeBytes = eightBytes(p);
  number.wholeDigits = wholeDigits;
  number.wholePart = digitsValue(number.wholeBytes, wholeDigits);
  number.fractionBytes = eightBytes(p + wholeDigits + 1);
  number.fractionDigits = kept;
  number.dropped = fractionDigits > kept;
  return true;
}

// Why the fast paths give what the general path gives, for a plain decimal v = digits / 10^f:
// - parseNumber forms v in extended with at most three rounded products by correctly rounded
//   table factors (relative error below 2^-61) and rounds that to double: d = v (1 + e),
//   |e| < 2^-52. The narrowing to single adds at most 2^-24 relative, so the single s lies
//   within |v| * 2^-23 of v.
// - The product with the scale (a single, exact in extended) is rounded once more, by at most
//   2^-64 relative: p lies within |scale * v| * 2^-51 of the exact scale * v.
// So a value whose distance from the wholes on either side is larger than that has the floor
// of the exact value, which integer arithmetic gives; a value too near a whole takes the general
// path. A whole v (no remainder) is exact in double and single when below 2^22, as is its floor.
// For the product it is enough to know an interval that holds the exact scale * v and keeps
// that distance from the wholes, which its first twelve digits give.
[[gnu::always_inline]] inline std::uint64_t fractionValue(const PlainDecimal& number) {
  return digitsValue(number.fractionBytes, number.fractionDigits);
}

// A whole part below this, and a fraction whose first three digits (zeros after the last) are
// neither all 0 nor all 9, lies at least 10^-3 from the wholes on either side, farther than
// |v| * 2^-23 < (wholePart + 1) * 2^-23: the floor then follows from the digits alone.
inline constexpr std::uint64_t kThreeDigitsWholeBound = 8000;
static_assert(kThreeDigitsWholeBound * 1000 < std::uint64_t{1} << 23);
inline constexpr int kThreeDigits = 3;
inline constexpr std::uint64_t kThreeZeros = 0x303030;
inline constexpr std::uint64_t kThreeNines = 0x393939;

[[gnu::always_inline]] inline bool plainWhole(const PlainDecimal& number, std::int32_t& whole) {
  const std::uint64_t wholePart = number.wholePart;
  if (wholePart < kThreeDigitsWholeBound) {
    const int digits = std::min(number.fractionDigits, kThreeDigits);
    const std::uint64_t kept = (std::uint64_t{1} << (8 * digits)) - 1;
    const std::uint64_t three = (number.fractionBytes & kept) | (kThreeZeros & ~kept);
    if (three != kThreeZeros && three != kThreeNines) {
      const auto magnitude = static_cast<std::int32_t>(wholePart);
      whole = number.negative ? -magnitude - 1 : magnitude;
      return true;
    }
  }
  if (wholePart >= kWholeBound) return false;
  const std::uint64_t fraction = fractionValue(number);
  if (fraction == 0) {
    if (number.dropped) return false;  // zeros, and maybe more digits after them
    // parseNumber gives +0 for every zero, "-0.0" included, and 0 is +0 here.
    const auto magnitude = static_cast<std::int32_t>(wholePart);
    whole = number.negative ? -magnitude : magnitude;
    return true;
  }
  // The fraction lies in [low, high] / unit and |v| below wholePart + 1, so the distance from
  // the wholes on either side is larger than |v| * 2^-23 when both sides clear bound * unit.
  const std::uint64_t unit = tenToThe(number.fractionDigits);
  const std::uint64_t low = fraction;
  const std::uint64_t high = fraction + (number.dropped ? 1 : 0);
  const std::uint64_t bound = (wholePart + 1) * unit;
  if (low << 23 <= bound || (unit - high) << 23 <= bound) return false;
  const auto magnitude = static_cast<std::int32_t>(wholePart);
  whole = number.negative ? -magnitude - 1 : magnitude;
  return true;
}

// floor(x / 10^f) for x < 2^51 and f up to kKeptFractionDigits, by one multiply (Granlund and
// Montgomery): with l = ceil(log2 10^f) and m = ceil(2^(51 + l) / 10^f), m 10^f - 2^(51 + l) is
// below 2^l, so floor(x / 10^f) = floor(m x / 2^(51 + l)). Kept as the high half of a product
// and one shift: m moved up by 13 - l bits where 51 + l is at most 64, else the high half moved
// down by l - 13 (a floor of a floor). No fraction digits leave nothing to divide: 0.
struct Reciprocal {
  std::uint64_t multiplier = 0;
  int shift = 0;
};
inline constexpr int kDividendBits = 51;
inline constexpr int kProductBits = 64;
inline constexpr std::array<Reciprocal, kKeptFractionDigits + 1> kReciprocals = [] {
  std::array<Reciprocal, kKeptFractionDigits + 1> table{};
  for (int f = 1; f <= kKeptFractionDigits; ++f) {
    const std::uint64_t divisor = tenToThe(f);
    int l = 0;
    while ((std::uint64_t{1} << l) < divisor) ++l;
    const UInt128 power = UInt128{1} << (kDividendBits + l);
    const auto multiplier = static_cast<std::uint64_t>((power + divisor - 1) / divisor);
    const int below = kProductBits - kDividendBits - l;
    table[static_cast<std::size_t>(f)] =
        below >= 0 ? Reciprocal{multiplier << below, 0} : Reciprocal{multiplier, -below};
    if (below >= 0 && (multiplier << below) >> below != multiplier) throw "a multiplier too wide";
  }
  return table;
}();

[[gnu::always_inline]] inline std::uint64_t divideByTenToThe(std::uint64_t x, int f) {
  const Reciprocal& r = kReciprocals[static_cast<std::size_t>(f)];
  return highHalf(multiplyWide(x, r.multiplier)) >> r.shift;
}

// A base the fast path turns values over against: a whole below kWholeBound in size.
constexpr bool isWholeBase(float base) {
  return base > -0x1p22f && base < 0x1p22f &&
         static_cast<float>(static_cast<std::int32_t>(base)) == base;
}

// scale = scaleSignificand * 2^-scaleShift; the base is a whole below kWholeBound in size.
[[gnu::always_inline]] inline bool verticalWhole(const PlainDecimal& number,
                                                 std::uint64_t scaleSignificand, int scaleShift,
                                                 std::int32_t baseWhole, std::int32_t& turned) {
  // At most twelve digits are kept: v' = kept / 10^f' <= |v| < v' + 10^-f', kept < 2^40.
  // scale * |v| * 2^scaleShift lies in [low, high + 1): low from v', high from v' + 10^-f' when
  // digits were dropped. With v' = wholePart + fraction / 10^f', the whole part's product is
  // exact and only the fraction's is divided, below 2^51 (a significand of 24 bits, at most
  // eight fraction digits).
  const std::uint64_t fraction = fractionValue(number);
  const std::uint64_t wholeProduct = scaleSignificand * number.wholePart;
  const std::uint64_t low =
      wholeProduct + divideByTenToThe(scaleSignificand * fraction, number.fractionDigits);
  const std::uint64_t dropHigh = wholeProduct + divideByTenToThe(
      scaleSignificand * (fraction + 1), number.fractionDigits);
  const std::uint64_t high = number.dropped ? dropHigh : low;
  // Both ends in one whole's span, 2^-scaleShift clear of the wholes on either side.
  const std::uint64_t fractionMask = (std::uint64_t{1} << scaleShift) - 1;
  if ((low >> scaleShift) != (high >> scaleShift) || (low & fractionMask) == 0 ||
      (high & fractionMask) == fractionMask) {
    return false;
  }
  const std::uint64_t floorMagnitude = low >> scaleShift;
  if (floorMagnitude >= kWholeBound) return false;
  const std::int64_t floored = number.negative ? -static_cast<std::int64_t>(floorMagnitude) - 1
                                               : static_cast<std::int64_t>(floorMagnitude);
  turned = static_cast<std::int32_t>(baseWhole - floored);
  return true;
}

}  // namespace quilmar::plain_decimal
