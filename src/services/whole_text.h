#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quilmar {

// Whole numbers below this in size have a number text of a sign and their digits alone.
inline constexpr std::int32_t kShortWholeBound = 10'000'000;

// The number text of a whole number below kShortWholeBound in size, as formatSingle gives it: a
// sign character (blank or "-") and the digits without leading zeros. Writes 9 bytes at `out`,
// the text first; returns the length of the text. No branch depends on the number.
[[gnu::always_inline]] inline std::size_t writeShortWhole(std::int32_t whole, char* out) {
  const auto magnitude = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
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
  const std::uint64_t digits = values | 0x3030303030303030u;
  out[0] = whole < 0 ? '-' : ' ';
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t kept = digits >> (8 * (8 - length));
    std::memcpy(out + 1, &kept, sizeof kept);
  } else {
    char text[16] = {};
    for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(digits >> (8 * i));
    std::memcpy(out + 1, text + (8 - length), 8);
  }
  return length + 1;
}

}  // namespace quilmar
