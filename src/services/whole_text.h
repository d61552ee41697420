#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quilmar {

// Whole numbers below this in size have a number text of a sign and their digits alone.
inline constexpr std::int32_t kShortWholeBound = 10'000'000;

inline constexpr std::uint32_t kFourDigitBound = 10'000;
inline constexpr std::uint64_t kFourZeros = 0x30303030u;

// The two digits of 0 to 99, the first in the lower byte.
inline constexpr std::array<std::uint16_t, 100> kDigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (unsigned k = 0; k < pairs.size(); ++k) {
    pairs[k] = static_cast<std::uint16_t>(('0' + k / 10) | ('0' + k % 10) << 8);
  }
  return pairs;
}();

// The digits of a magnitude below kShortWholeBound, the first in the lowest byte, and how many
// there are (leading zeros left out, one digit for a zero). No branch depends on the digits.
struct ShortWholeDigits {
  std::uint64_t digits;
  std::size_t length;
};
[[gnu::always_inline]] inline ShortWholeDigits shortWholeDigits(std::uint32_t magnitude) {
  // Most wholes of a drawing on the screen have four digits at most: two pairs of digits from
  // a table then.
  if (magnitude < kFourDigitBound) {
    const std::uint32_t hundreds = magnitude * 10486u >> 20;
    const std::uint64_t values = std::uint64_t{kDigitPairs[hundreds]} |
                                 std::uint64_t{kDigitPairs[magnitude - 100 * hundreds]} << 16;
    // The leading zeros are the low bytes that are '0'; a zero keeps one digit.
    const auto leadingZeros = static_cast<std::size_t>(std::countr_zero(
                                  (values ^ kFourZeros) | std::uint64_t{1} << 24)) / 8;
    return {values >> (8 * leadingZeros), 4 - leadingZeros};
  }
  // Eight digits, leading zeros included, the first in the lowest byte: the two halves of four
  // digits in 32-bit lanes, then pairs in 16-bit lanes, then single digits in bytes.
  const std::uint64_t halves = magnitude / 10000 | std::uint64_t{magnitude % 10000} << 32;
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Fu;
  const std::uint64_t pairs = hundreds | (halves - 100 * hundreds) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;
  const std::uint64_t values = tens | (pairs - 10 * tens) << 8;
  // The leading zeros are the low bytes that are 0; a zero keeps one digit.
  const auto leadingZeros = static_cast<std::size_t>(std::countr_zero(values | std::uint64_t{1} << 56)) / 8;
  const std::size_t length = 8 - leadingZeros;
  return {(values | 0x3030303030303030u) >> (8 * leadingZeros), length};
}

// The number text of a whole number below kShortWholeBound in size, as formatSingle gives it: a
// sign character (blank or "-") and the digits without leading zeros, as two words, its first
// byte in the lowest byte of `low`, for a caller that stores them at once. Returns its length.
[[gnu::always_inline]] inline std::size_t shortWholeWords(std::int32_t whole, std::uint64_t& low,
                                                          std::uint64_t& high) {
  const ShortWholeDigits text = shortWholeDigits(static_cast<std::uint32_t>(whole < 0 ? -whole : whole));
  low = static_cast<std::uint64_t>(whole < 0 ? '-' : ' ') | text.digits << 8;
  high = text.digits >> 56;
  return text.length + 1;
}

// The same text written at `out`: 9 bytes, the text first; returns the length of the text.
[[gnu::always_inline]] inline std::size_t writeShortWhole(std::int32_t whole, char* out) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  const std::size_t length = shortWholeWords(whole, low, high);
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<char>(low >> (8 * i));
  out[8] = static_cast<char>(high);
  return length;
}

}  // namespace quilmar
