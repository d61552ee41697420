// Arbitrary value lines through the number chain of the coordinate mapping: parseNumber, then
// toSingle, floorWhole and formatSingle, plain and scaled as vertical values are. Nothing may
// crash; the only failures are 6 and 13; every text is a number text that says its value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "dos_rules/extended.h"
#include "services/number_text.h"
#include "dos_rules/run_failure.h"

namespace quilmar::fuzz {
namespace {

constexpr float kVerticalScale = 0.843f;
constexpr int kMostDigits = 7;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks that `text` is the number text of `value`: a sign character (a blank for zero and
// positive values, "-" for negative ones), then at most seven significant digits in fixed form
// (digits with at most seven before the point, the last one not below the seventh decimal
// place) or in exponent form (one digit, its fraction, "E", a sign, two or three digits); and
// that it reads back as `value` to seven digits.
void checkNumberText(const std::string& text, float value) {
  require(text.size() >= 2, "a number text has a sign and a digit", text);
  const bool negative = std::signbit(value) && value != 0.0f;
  require(text[0] == (negative ? '-' : ' '), "the sign character", text);
  const std::string_view body = std::string_view(text).substr(1);
  if (value == 0.0f) {
    require(body == "0", "a zero is \" 0\"", text);
    return;
  }

  const std::size_t exponentAt = body.find('E');
  const std::string_view mantissa = body.substr(0, exponentAt);
  const std::size_t point = mantissa.find('.');
  std::string digits;
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (i == point) continue;
    require(isDigit(mantissa[i]), "only digits and one point", text);
    digits.push_back(mantissa[i]);
  }
  require(!digits.empty(), "a number text has digits", text);
  require(point == std::string_view::npos || point + 1 < mantissa.size(),
          "a point is followed by digits", text);
  require(point == std::string_view::npos || mantissa.back() != '0',
          "no trailing zero after the point", text);
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t last = digits.find_last_not_of('0');
  require(first != std::string::npos, "a value that is not zero has a digit that is not 0", text);
  require(last - first + 1 <= kMostDigits, "at most seven significant digits", text);

  if (exponentAt == std::string_view::npos) {
    const std::size_t before = point == std::string_view::npos ? mantissa.size() : point;
    require(before <= kMostDigits, "at most seven digits before the point", text);
    require(before == 0 || mantissa[0] != '0', "no leading zero", text);
    require(mantissa.size() - before <= 1 + kMostDigits, "not below the seventh decimal place",
            text);
  } else {
    const std::string_view exponent = body.substr(exponentAt + 1);
    require(point == std::string_view::npos || point == 1, "one digit before the point", text);
    require(mantissa[0] != '0', "the exponent form starts with a digit that is not 0", text);
    require(exponent.size() >= 3 && exponent.size() <= 4 &&
                (exponent[0] == '+' || exponent[0] == '-') && isDigit(exponent[1]) &&
                isDigit(exponent[2]) && (exponent.size() == 3 || isDigit(exponent[3])),
            "the exponent is a sign and two or three digits", text);
    const int power = std::atoi(std::string(exponent.substr(1)).c_str()) *
                      (exponent[0] == '-' ? -1 : 1);
    const int lastPlace = power - static_cast<int>(digits.size()) + 1;
    require(lastPlace < -kMostDigits || power + 1 > kMostDigits,
            "the exponent form only where the fixed form does not fit", text);
  }

  const double readBack = std::strtod(text.c_str(), nullptr);
  const double exact = static_cast<double>(value);  // every single is exact in double
  if (exact == std::floor(exact) && std::fabs(exact) < 1e7) {
    require(readBack == exact, "a whole number below ten million is shown exactly", text);
  } else {
    require(std::fabs(readBack - exact) <= std::fabs(exact) * 5.000001e-7,
            "the text says its value to seven digits", text);
  }
}

// The whole single at or below `value`, as floorWhole must give it.
void checkFloor(float value, float whole) {
  const float expected = std::floor(value);
  require(whole == expected && std::signbit(whole) == std::signbit(expected),
          "floorWhole is the floor");
}

}  // namespace
}  // namespace quilmar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilmar;
  using namespace quilmar::fuzz;
  const std::string line(reinterpret_cast<const char*>(data), size);
  double parsed = 0;
  try {
    parsed = parseNumber(line);
  } catch (const RunFailure& failure) {
    require(failure.number() == 6 || failure.number() == 13, "parseNumber fails only with 6 or 13",
            line);
    return 0;
  }
  require(std::isfinite(parsed), "parseNumber gives a finite number", line);

  // A plain value: narrowed, floored, shown.
  float single = 0;
  bool fits = true;
  try {
    single = toSingle(Extended::fromDouble(parsed));
  } catch (const RunFailure& failure) {
    require(failure.number() == 6, "toSingle fails only with 6", line);
    fits = false;
  }
  if (fits) {
    require(std::isfinite(single), "toSingle gives a finite single", line);
    checkNumberText(formatSingle(single), single);
    const float whole = toSingle(floorWhole(Extended::fromSingle(single)));
    checkFloor(single, whole);
    checkNumberText(formatSingle(whole), whole);
  }

  // A vertical value: the product with the scale in extended precision, floored, then narrowed.
  try {
    const float floored =
        toSingle(floorWhole(Extended::fromSingle(kVerticalScale) * Extended::fromDouble(parsed)));
    require(floored == std::floor(floored), "a floored product is whole", line);
    checkNumberText(formatSingle(floored), floored);
    const float row = toSingle(Extended::fromSingle(199.0f) - Extended::fromSingle(floored));
    checkNumberText(formatSingle(row), row);
  } catch (const RunFailure& failure) {
    require(failure.number() == 6, "a vertical value fails only with 6", line);
  }
  return 0;
}
