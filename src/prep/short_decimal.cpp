#include "prep/short_decimal.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dos_rules/wide_arithmetic.h"

namespace quilmar::prep {
namespace {

// 10^19 < 2^64: the digits and the divisor each fit 64 bits.
constexpr int kMostDecimals = 19;
constexpr int kSignificandBits = 52;
constexpr int kKeptBits = kSignificandBits + 1;
constexpr int kExponentBias = 1023;
// The quotient is made 63 or 64 bits long, well beyond the 53 kept and the rounding bit.
constexpr int kQuotientBits = 63;

constexpr std::array<std::uint64_t, kMostDecimals + 1> kPowersOfTen = [] {
  std::array<std::uint64_t, kMostDecimals + 1> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

int bitWidth64(std::uint64_t value) { return 64 - std::countl_zero(value); }

// The nearest double to m10 / 10^decimals, for m10 > 0.
double quotientToDouble(std::uint64_t m10, int decimals) {
  const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(decimals)];
  const int shift = kQuotientBits + bitWidth64(divisor) - bitWidth64(m10);
  const UInt128 dividend = static_cast<UInt128>(m10) << shift;
  const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
  const bool sticky = dividend % divisor != 0;
  int width = bitWidth64(quotient);
  auto kept = static_cast<std::uint64_t>(
      shiftRightRoundingToEven(quotient, static_cast<unsigned>(width - kKeptBits), sticky));
  if (kept >> kKeptBits != 0) {  // the rounding carried into a new bit
    kept >>= 1;
    ++width;
  }
  // value = kept * 2^(width - kKeptBits - shift); its leading bit stands at 2^(width - 1 - shift).
  const int e2 = width - 1 - shift;
  const std::uint64_t bits = (static_cast<std::uint64_t>(e2 + kExponentBias) << kSignificandBits) |
                             (kept & ((std::uint64_t{1} << kSignificandBits) - 1));
  return std::bit_cast<double>(bits);
}

static_assert(std::endian::native == std::endian::little, "digits are read a word at a time");
constexpr int kWordDigits = 8;
constexpr std::uint64_t kHundredMillion = 100'000'000;
// Below this, ten times the digits so far and one more digit stay below 10^19.
constexpr std::uint64_t kRoomForADigit = 1'000'000'000'000'000'000;
// Below this, 10^8 times the digits so far and eight more digits stay below 10^19.
constexpr std::uint64_t kRoomForEightDigits = 100'000'000'000;

bool eightDigitsIn(std::uint64_t word) {
  return ((word & 0xF0F0'F0F0'F0F0'F0F0) |
          (((word + 0x0606'0606'0606'0606) & 0xF0F0'F0F0'F0F0'F0F0) >> 4)) ==
         0x3333'3333'3333'3333;
}

// The eight digits of a word (the first in its lowest byte) as a whole number: pairs, then
// fours, then the eight, each step one multiply in every lane.
std::uint64_t eightDigitsValue(std::uint64_t word) {
  word -= 0x3030'3030'3030'3030;
  word = (word * 10) + (word >> 8);
  return (((word & 0x0000'00FF'0000'00FF) * (100 + (1'000'000ULL << 32))) +
          (((word >> 16) & 0x0000'00FF'0000'00FF) * (1 + (10'000ULL << 32)))) >>
         32;
}

// The digits from `at` onto m10, `at` left after them; false when the number grows to 10^19.
bool takeDigits(const char*& at, const char* end, std::uint64_t& m10) {
  while (end - at >= kWordDigits) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, kWordDigits);
    if (!eightDigitsIn(word)) break;
    if (m10 >= kRoomForEightDigits) return false;
    m10 = m10 * kHundredMillion + eightDigitsValue(word);
    at += kWordDigits;
  }
  for (; at != end && *at >= '0' && *at <= '9'; ++at) {
    if (m10 >= kRoomForADigit) return false;
    m10 = m10 * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  return true;
}

}  // namespace

bool readShortDecimal(std::string_view text, double& value) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  std::uint64_t m10 = 0;
  const char* const wholeStart = at;
  if (!takeDigits(at, end, m10)) return false;
  const char* const wholeEnd = at;
  int decimals = 0;
  if (at != end && *at == '.') {
    ++at;
    const char* const decimalStart = at;
    if (!takeDigits(at, end, m10)) return false;
    decimals = static_cast<int>(at - decimalStart);
  }
  if (at != end || (wholeEnd == wholeStart && decimals == 0) || decimals > kMostDecimals)
    return false;
  const double magnitude = m10 == 0 ? 0.0 : quotientToDouble(m10, decimals);
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace quilmar::prep
