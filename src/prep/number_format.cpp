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

constexpr int kLongestShortForm = 17;
constexpr int kLastFastExponent = 14;  // below 10^15 a whole of 10 digits and zeros is exact
constexpr int kFirstFastExponent = -11;
// A sign, 15 whole digits, the point and 9 decimals.
constexpr std::size_t kLongestFastText = 32;

// The shortest digits that read back as the value (never more than 17) and its decimal
// exponent: value = 0.d1 d2 ... * 10^(exponent + 1).
struct ShortForm {
  std::array<char, kLongestShortForm> digits{};
  int count = 0;
  int exponent = 0;
};

ShortForm shortFormOf(double magnitude) {
  std::array<char, 32> text{};
  const char* const end =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific)
          .ptr;
  ShortForm form;
  const char* at = text.data();
  for (; at != end && *at != 'e'; ++at)
    if (*at != '.') form.digits[static_cast<std::size_t>(form.count++)] = *at;
  ++at;
  if (*at == '+') ++at;
  std::from_chars(at, end, form.exponent);
  return form;
}

// The digits rounded half up to `keep` of them (a carry may add one in front: the exponent
// grows). False when the digits left out are exactly a half: then the binary value decides.
bool roundDigits(std::array<char, kLongestShortForm + 1>& digits, int& count, int keep,
                 int& exponent) {
  if (count <= keep) return true;
  const auto first = static_cast<std::size_t>(keep);
  if (digits[first] == '5') {
    bool beyondHalf = false;
    for (int i = keep + 1; i < count; ++i) beyondHalf = beyondHalf || digits[static_cast<std::size_t>(i)] != '0';
    if (!beyondHalf) return false;
  }
  const bool up = digits[first] >= '5';
  count = keep;
  if (!up) return true;
  int i = keep - 1;
  for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
  if (i >= 0) {
    ++digits[static_cast<std::size_t>(i)];
  } else {
    for (int k = count; k > 0; --k) digits[static_cast<std::size_t>(k)] = digits[static_cast<std::size_t>(k - 1)];
    digits[0] = '1';
    count = std::max(count, 1);
    ++exponent;
  }
  return true;
}

// The text of the formatter below without its two exact conversions, where the shortest digits
// settle it: rounding them to 10 digits rounds the binary value the same way unless they end
// in exactly a half (the shortest form is the nearest of its length, so no rounding boundary
// lies between it and the value). False where they do not settle it.
bool appendFastDecimal(std::string& out, double value) {
  const ShortForm form = shortFormOf(std::abs(value));
  std::array<char, kLongestShortForm + 1> digits{};
  std::copy_n(form.digits.begin(), form.count, digits.begin());
  int count = form.count;
  int exponent = form.exponent;
  if (!roundDigits(digits, count, kSignificantDigits, exponent)) return false;
  if (exponent < kFirstFastExponent || exponent > kLastFastExponent) return false;
  // The rounded value printed with `decimals` decimals: its digits down to that place.
  const int decimals = std::clamp(kSignificantDigits - 1 - exponent, 0, kMostDecimals);
  const int kept = exponent + 1 + decimals;  // digits down to the last decimal
  if (kept < count) {
    if (kept < 0) {
      count = 0;
    } else if (!roundDigits(digits, count, kept, exponent)) {
      return false;
    }
  }
  auto digitAt = [&](int place) {  // place 0 = units, 1 = tens, -1 = tenths
    const int index = exponent - place;
    return index >= 0 && index < count ? digits[static_cast<std::size_t>(index)] : '0';
  };
  int lowest = -decimals;  // the last decimal place that is not a trailing zero
  while (lowest < 0 && digitAt(lowest) == '0') ++lowest;
  const int highest = std::max(exponent, 0);
  std::array<char, kLongestFastText> text{};
  char* end = text.data();
  if (value < 0) *end++ = '-';
  bool anyDigit = false;
  for (int place = highest; place >= lowest; --place) {
    if (place == -1) *end++ = '.';
    const char digit = digitAt(place);
    anyDigit = anyDigit || digit != '0';
    *end++ = digit;
  }
  if (anyDigit) out.append(text.data(), end);
  else out += '0';
  return true;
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
  if (appendFastDecimal(out, value)) return;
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
