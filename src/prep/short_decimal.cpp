#include "prep/short_decimal.h"

#include <array>
#include <bit>
#include <cstdint>

#include "dos_rules/wide_arithmetic.h"

namespace quilmar::prep {
namespace {

// 10^19 < 2^64: the digits and the divisor each fit 64 bits.
constexpr int kMostDigits = 19;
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

}  // namespace

bool readShortDecimal(std::string_view text, double& value) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  std::uint64_t m10 = 0;
  int digits = 0;  // significant: from the first that is not 0
  int decimals = 0;
  bool anyDigit = false;
  bool point = false;
  for (; at != end; ++at) {
    const char c = *at;
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (m10 != 0 || c != '0') ++digits;
      if (digits > kMostDigits) return false;
      m10 = m10 * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!anyDigit || decimals > kMostDecimals) return false;
  const double magnitude = m10 == 0 ? 0.0 : quotientToDouble(m10, decimals);
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace quilmar::prep
