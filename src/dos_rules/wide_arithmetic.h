#pragma once

#include <bit>
#include <cstdint>

namespace quilmar {

// 128-bit unsigned integers, for exact significand products and for rounding.
__extension__ typedef unsigned __int128 UInt128;

// The full product of two 64-bit integers.
constexpr UInt128 multiplyWide(std::uint64_t a, std::uint64_t b) { return static_cast<UInt128>(a) * b; }

constexpr std::uint64_t highHalf(UInt128 value) { return static_cast<std::uint64_t>(value >> 64); }
constexpr std::uint64_t lowHalf(UInt128 value) { return static_cast<std::uint64_t>(value); }

// The number of significant bits of `value`: 0 for 0, 128 when bit 127 is set.
constexpr int bitWidth(UInt128 value) {
  const std::uint64_t high = highHalf(value);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(lowHalf(value));
}

// `value` shifted right by `shift` (any count), with bit 0 of the result set when a 1 was shifted
// out. Enough bits kept below the place of rounding make this as good as the exact value.
constexpr UInt128 shiftRightSticky(UInt128 value, unsigned shift) {
  if (shift == 0) return value;
  if (shift >= 128) return value != 0 ? 1 : 0;
  const bool lost = (value & ((static_cast<UInt128>(1) << shift) - 1)) != 0;
  return (value >> shift) | (lost ? 1 : 0);
}

// Rounding to nearest, ties to even, of a kept value with `removed` below its last place, where
// `half` is half that place: whether the kept value goes up by one. `sticky` says that the exact
// number lies a little above kept + removed, which turns a tie into more than one half.
template <typename Unsigned>
constexpr bool roundsUpToEven(Unsigned removed, Unsigned half, bool keptIsOdd, bool sticky) {
  return removed > half || (removed == half && (sticky || keptIsOdd));
}

// `value` shifted right by `shift` (any count) and rounded to nearest, ties to even. `sticky` says
// that the exact number has further nonzero bits below bit 0 of `value`; it is only honoured when
// `shift` > 0, so callers that carry one keep at least one bit below the place of rounding. The
// result can be 2^(128 - shift) when the rounding carries out of the kept bits.
constexpr UInt128 shiftRightRoundingToEven(UInt128 value, unsigned shift, bool sticky) {
  if (shift == 0) return value;
  if (shift > 128) return 0;  // value < 2^128, so what is kept is below one half
  const UInt128 kept = shift == 128 ? 0 : value >> shift;
  const UInt128 removed = shift == 128 ? value : value & ((static_cast<UInt128>(1) << shift) - 1);
  const UInt128 half = static_cast<UInt128>(1) << (shift - 1);
  return kept + (roundsUpToEven(removed, half, (kept & 1) != 0, sticky) ? 1 : 0);
}

}  // namespace quilmar
