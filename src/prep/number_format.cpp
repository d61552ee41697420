#include "prep/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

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
  if (!std::isfinite(value)) {
    out += '0';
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
