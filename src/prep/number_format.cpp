#include "prep/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "dos_rules/wide_arithmetic.h"

namespace quilmar::prep {
namespace {

// Room for the fixed form of the largest double (309 digits) and its decimals.
constexpr std::size_t kLongestFixed = 400;

// The value to 10 significant digits, and the decimal exponent of that rounded value.
struct Rounded {
  double value = 0;
  int exponent = 0;
};

Rounded roundedToSignificantDigits(double value) {
  std::array<char, 32> scientific{};
  const auto written = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                     value, std::chars_format::scientific, kSignificantDigits - 1);
  const char* const end = written.ptr;
  Rounded rounded;
  // Just below the largest double, the digits round up beyond it: that is infinity.
  if (std::from_chars(scientific.data(), end, rounded.value).ec == std::errc::result_out_of_range)
    rounded.value = std::copysign(std::numeric_limits<double>::infinity(), value);
  if (rounded.value == 0) return rounded;
  const char* const e = std::find(static_cast<const char*>(scientific.data()), end, 'e');
  const char* digits = e + 1;
  if (*digits == '+') ++digits;
  std::from_chars(digits, end, rounded.exponent);
  return rounded;
}

// 10^k for k = 0..20: 10^20 does not fit 64 bits.
constexpr std::array<UInt128, 21> kPowersOfTen = [] {
  std::array<UInt128, 21> powers{};
  UInt128 power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// Below this every value is written 0: rounded to 10 digits it stays under half the ninth decimal.
constexpr double kSurelyZero = 4e-10;
// Below 10^15 the value rounded to 10 digits is a whole number that a double holds exactly.
constexpr double kFastLimit = 1e15;
constexpr std::uint64_t kSmallestTenDigits = 1'000'000'000;
constexpr std::uint64_t kBeyondTenDigits = 10'000'000'000;
constexpr int kSignificandBits = 52;
constexpr int kExponentBias = 1075;  // of the significand read as a whole number
// log10(2) as 78913 / 2^18, exact enough for every binary exponent here.
constexpr int kLog10Of2Times2To18 = 78913;
constexpr int kLog10Shift = 18;
// 10^k as doubles for the first guesses that values from kSurelyZero to kFastLimit give; those
// of negative k are not exact, which only leaves a guess for the rounding to put right.
constexpr int kLowestGuess = -10;
constexpr int kHighestGuess = 16;
constexpr std::array<double, kHighestGuess - kLowestGuess + 1> kGuessPowers = [] {
  std::array<double, kHighestGuess - kLowestGuess + 1> powers{};
  for (int k = kLowestGuess; k <= kHighestGuess; ++k) {
    double power = 1;
    for (int i = 0; i < (k < 0 ? -k : k); ++i) power *= 10;
    powers[static_cast<std::size_t>(k - kLowestGuess)] = k < 0 ? 1 / power : power;
  }
  return powers;
}();

// m2 * 2^e2 * 10^e10 rounded to a whole number; false when it lies exactly halfway, where
// the two exact conversions below decide. Needs m2 * 10^e10 < 2^128 and 0 < -e2 < 128 for
// e10 >= 0, and 0 <= -e2 <= 20 with 10^-e10 * 2^-e2 < 2^64 otherwise.
bool roundedScaled(std::uint64_t m2, int e2, int e10, std::uint64_t& rounded) {
  if (e10 >= 0) {
    const UInt128 scaled = static_cast<UInt128>(m2) * kPowersOfTen[static_cast<std::size_t>(e10)];
    const auto shift = static_cast<unsigned>(-e2);
    const UInt128 removed = scaled & ((static_cast<UInt128>(1) << shift) - 1);
    const UInt128 half = static_cast<UInt128>(1) << (shift - 1);
    if (removed == half) return false;
    rounded = static_cast<std::uint64_t>(scaled >> shift) + (removed > half ? 1 : 0);
    return true;
  }
  const std::uint64_t divisor =
      static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(-e10)]) << -e2;
  const std::uint64_t removed = m2 % divisor;
  if (2 * removed == divisor) return false;
  rounded = m2 / divisor + (2 * removed > divisor ? 1 : 0);
  return true;
}

static_assert(std::endian::native == std::endian::little, "digits are stored a word at a time");
constexpr std::uint64_t kTenThousand = 10'000;
constexpr std::uint64_t kHundredMillion = 100'000'000;
constexpr std::uint64_t kAsciiZeros = 0x3030'3030'3030'3030;
constexpr int kWordDigits = 8;
constexpr int kWrittenDigits = 16;  // the whole numbers written here stay below 10^16

// The eight decimal digits of n < 10^8 as byte values 0..9, the first in the lowest byte: split
// into halves of four digits, quarters of two and single digits, each split one multiply and
// shift (a division by 100 or 10 exact for these ranges) in every lane at once.
std::uint64_t eightDigitValues(std::uint64_t n) {
  const std::uint64_t halves = (n / kTenThousand) | ((n % kTenThousand) << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000'007F'0000'007F;
  const std::uint64_t quarters = ((halves - 100 * hundreds) << 16) + hundreds;
  const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F'000F'000F'000F;
  return tens + ((quarters - 10 * tens) << 8);
}

// The text of the formatter below without its two exact conversions, for values from
// kSurelyZero to kFastLimit: the 10 digits and the ninth decimal found in whole numbers from
// the value's bits. Null where a rounding lies exactly halfway (the binary value of the
// rounded digits decides) or the value is out of that range; else the end of the text.
char* writeFastDecimal(char* out, double value) {
  const double magnitude = std::abs(value);
  if (magnitude < kSurelyZero) {
    *out = '0';
    return out + 1;
  }
  if (!(magnitude < kFastLimit)) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> kSignificandBits);
  const std::uint64_t m2 = (bits & ((std::uint64_t{1} << kSignificandBits) - 1)) |
                           (std::uint64_t{1} << kSignificandBits);
  const int e2 = biased - kExponentBias;
  // The decimal exponent of the value rounded to 10 digits: a first guess from the binary one
  // (it may be one low), then put right by the count of digits the rounding gives.
  int e10 = ((e2 + kSignificandBits) * kLog10Of2Times2To18) >> kLog10Shift;
  if (magnitude >= kGuessPowers[static_cast<std::size_t>(e10 + 1 - kLowestGuess)]) ++e10;
  std::uint64_t digits = 0;
  for (;;) {
    if (!roundedScaled(m2, e2, kSignificantDigits - 1 - e10, digits)) return nullptr;
    if (digits >= kBeyondTenDigits) ++e10;
    else if (digits < kSmallestTenDigits) --e10;
    else break;
  }
  // The value at `decimals` decimals as a whole number.
  const int decimals = std::clamp(kSignificantDigits - 1 - e10, 0, kMostDecimals);
  std::uint64_t scaled = digits;
  if (e10 >= kSignificantDigits - 1) {
    scaled *= static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(e10 - kSignificantDigits + 1)]);
  } else if (e10 < 0) {
    // The second rounding, to the ninth decimal: the rounded double lies so near its digits that
    // only an exact half is decided by its bits.
    const auto divisor = static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(-e10)]);
    const std::uint64_t removed = digits % divisor;
    if (2 * removed == divisor) return nullptr;
    scaled = digits / divisor + (2 * removed > divisor ? 1 : 0);
  }
  if (scaled == 0) {
    *out = '0';
    return out + 1;
  }
  // All 16 digits, then from the highest that is not a leading zero, or from the units; the
  // pieces are copied in fixed widths of 16, the bytes beyond them written over or left out.
  std::array<char, 2 * kWrittenDigits> text{};
  const std::uint64_t high = eightDigitValues(scaled / kHundredMillion) + kAsciiZeros;
  const std::uint64_t low = eightDigitValues(scaled % kHundredMillion) + kAsciiZeros;
  std::memcpy(text.data(), &high, kWordDigits);
  std::memcpy(text.data() + kWordDigits, &low, kWordDigits);
  // The rounded value has e10 + 1 whole digits; the second rounding may carry into one more.
  int count = e10 + decimals + 1;
  if (scaled >= static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(count)])) ++count;
  const char* const end = text.data() + kWrittenDigits;
  const char* const first = end - std::max(count, decimals + 1);
  const char* const point = end - decimals;
  const char* last = end;  // after the last decimal that is not a trailing zero
  while (last != point && last[-1] == '0') --last;
  std::array<char, 2 * kWrittenDigits + 2> written{};  // a sign, the whole digits, the point
  char* at = written.data();
  if (value < 0) *at++ = '-';
  std::memcpy(at, first, kWrittenDigits);
  at += point - first;
  if (last != point) {
    *at++ = '.';
    std::memcpy(at, point, kWrittenDigits);
    at += last - point;
  }
  std::memcpy(out, written.data(), kLongestShortDecimal);
  return out + (at - written.data());
}

}  // namespace

bool isPlainDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  return digit;
}

void appendComputedDecimal(std::string& out, double value) {
  if (!std::isfinite(value) || value == 0) {
    out += '0';
    return;
  }
  std::array<char, kLongestShortDecimal> shortText{};
  if (char* end = writeFastDecimal(shortText.data(), value)) {
    out.append(shortText.data(), end);
    return;
  }
  const Rounded rounded = roundedToSignificantDigits(value);
  const int decimals = std::clamp(kSignificantDigits - 1 - rounded.exponent, 0, kMostDecimals);
  std::array<char, kLongestFixed> fixed{};
  const char* const begin = fixed.data();
  const char* end =
      std::to_chars(fixed.data(), fixed.data() + fixed.size(), rounded.value,
                    std::chars_format::fixed, decimals)
          .ptr;
  if (std::find(begin, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view text(begin, static_cast<std::size_t>(end - begin));
  out += text == "-0" ? std::string_view("0") : text;
}

std::string computedDecimal(double value) {
  std::string text;
  appendComputedDecimal(text, value);
  return text;
}

char* writeShortDecimalText(char* at, const Number& number) {
  if (!number.text.empty() && isPlainDecimal(number.text)) {
    if (number.text.size() > kLongestShortDecimal) return nullptr;
    std::memcpy(at, number.text.data(), number.text.size());
    return at + number.text.size();
  }
  if (!std::isfinite(number.value) || number.value == 0) {
    *at = '0';
    return at + 1;
  }
  return writeFastDecimal(at, number.value);
}

void appendDecimalText(std::string& out, const Number& number) {
  if (!number.text.empty() && isPlainDecimal(number.text)) out += number.text;
  else appendComputedDecimal(out, number.value);
}

std::string decimalText(const Number& number) {
  std::string text;
  appendDecimalText(text, number);
  return text;
}

}  // namespace quilmar::prep
