#include "services/number_text.h"

#include <cstdint>

#include "dos_rules/ascii_case.h"
#include "services/number_text_steps.h"
#include "services/power_of_ten_table.h"
#include "dos_rules/run_failure.h"
#include "services/whole_text.h"
#include "dos_rules/wide_arithmetic.h"

namespace quilmar {

namespace {

// Only this many characters from the start of a number can belong to it.
constexpr std::size_t kWindow = 255;
// 18 decimal digits fit a 63-bit integer: 10^18 < 2^63.
constexpr int kSignificantDigits = 18;
constexpr int kLowestPower = -346;
constexpr int kHighestPower = 314;
// Exponent digits stop counting here; any larger exponent is clamped anyway.
constexpr int kExponentCap = 100000;

// 922 * 2^-64 lifts the scaled value just below half a unit of the 16th digit (0.4998 units),
// so that the floor that takes the 16 digits rounds to nearest.
constexpr std::uint64_t kLift = 922;
// 1 - 922 * 2^-64 = (2^64 - 922) * 2^-64: biased exponent 16382, this significand.
constexpr std::uint64_t kNearOneSignificand = 0xFFFFFFFFFFFFFC66;
// 10^16 < 2^54.
constexpr std::uint64_t kTenToSixteen = 10'000'000'000'000'000;

Extended tableFactor(const PowerOfTen& entry) {
  return Extended::fromParts(false, entry.biasedExponent, entry.significand);
}

// Blanks inside a decimal number; the start of a text passes over only the first three.
bool isInnerBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number inside its window, passing over inner blanks.
class DecimalScanner {
 public:
  explicit DecimalScanner(std::string_view window) : window_(window) {}

  // The next character that is not an inner blank, or 0 at the end of the window; `take`
  // consumes it.
  char peek() {
    while (pos_ < window_.size() && isInnerBlank(window_[pos_])) ++pos_;
    return pos_ < window_.size() ? window_[pos_] : '\0';
  }
  void take() { ++pos_; }

 private:
  std::string_view window_;
  std::size_t pos_ = 0;
};

// The fields of a decimal number as read, before its value is formed.
struct DecimalNumber {
  bool negative = false;
  bool sawDigit = false;
  bool sawPoint = false;
  bool sawExponentLetter = false;
  std::uint64_t leading = 0;  // N before filling up: the first significant digits read
  int significant = 0;        // how many of them (at most 18)
  int pointPlace = 0;         // E': the mantissa is 0.d1d2... * 10^E'
  int exponent = 0;           // the written exponent, capped
  char suffix = '\0';         // the character after the number, 0 for none
};

DecimalNumber scanDecimal(std::string_view window) {
  DecimalNumber number;
  DecimalScanner scanner(window);
  char c = scanner.peek();
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    scanner.take();
  }
  bool started = false;  // a nonzero digit has been read
  bool endsHere = false;
  for (;;) {
    c = scanner.peek();
    if (isDigit(c)) {
      scanner.take();
      number.sawDigit = true;
      if (c != '0') started = true;
      if (started) {
        if (number.significant < kSignificantDigits) {
          number.leading = number.leading * 10 + static_cast<std::uint64_t>(c - '0');
          ++number.significant;
        }
        if (!number.sawPoint) ++number.pointPlace;
      } else if (number.sawPoint) {
        --number.pointPlace;  // a zero between the point and the first significant digit
      }
    } else if (c == '.') {
      if (!number.sawPoint) {
        number.sawPoint = true;
        scanner.take();
      } else {
        // A second point ends the number; before any digit it still belongs to it ("..5").
        if (!number.sawDigit) scanner.take();
        endsHere = true;
        break;
      }
    } else {
      break;
    }
  }
  if (!endsHere && (upperAscii(c) == 'E' || upperAscii(c) == 'D')) {
    scanner.take();
    number.sawExponentLetter = true;
    bool negativeExponent = false;
    c = scanner.peek();
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      scanner.take();
    }
    while (isDigit(c = scanner.peek())) {
      scanner.take();
      number.sawDigit = true;
      if (number.exponent < kExponentCap) number.exponent = number.exponent * 10 + (c - '0');
    }
    if (negativeExponent) number.exponent = -number.exponent;
  }
  number.suffix = scanner.peek();
  return number;
}

// The common value line: an optional sign, digits and at most one point, up to the end of the
// window; nothing else (a blank, a letter, a second point) in it. Fills the same fields as
// scanDecimal, by the same rules, and says false for any other text, which scanDecimal reads.
bool scanPlainDecimal(std::string_view window, DecimalNumber& number) {
  const char* p = window.data();
  const char* const end = p + window.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The leading digits are nonzero from the first significant digit on.
  std::uint64_t leading = 0;
  int significant = 0;
  int pointPlace = 0;
  const char* const digitsFrom = p;
  for (; p < end && isDigit(*p); ++p) {
    if (leading == 0 && *p == '0') continue;
    if (significant < kSignificantDigits) {
      leading = leading * 10 + static_cast<std::uint64_t>(*p - '0');
      ++significant;
    }
    ++pointPlace;
  }
  bool sawDigit = p != digitsFrom;
  const bool sawPoint = p < end && *p == '.';
  if (sawPoint) {
    const char* const fractionFrom = ++p;
    for (; p < end && isDigit(*p); ++p) {
      if (leading == 0 && *p == '0') {
        --pointPlace;  // a zero between the point and the first significant digit
      } else if (significant < kSignificantDigits) {
        leading = leading * 10 + static_cast<std::uint64_t>(*p - '0');
        ++significant;
      }
    }
    sawDigit = sawDigit || p != fractionFrom;
  }
  if (p != end) return false;
  // Suffix and exponent stay 0: the window ends after the number.
  number.negative = negative;
  number.sawDigit = sawDigit;
  number.sawPoint = sawPoint;
  number.leading = leading;
  number.significant = significant;
  number.pointPlace = pointPlace;
  return true;
}

// Raises 13 when a "%" or "&" suffix does not fit the number; the decimal value of an integer
// literal is exact here, whatever the extended steps later make of it.
void checkDecimalSuffix(const DecimalNumber& number) {
  if (number.suffix != '%' && number.suffix != '&') return;
  const bool integerLiteral = number.sawDigit && !number.sawPoint && !number.sawExponentLetter;
  if (!integerLiteral) raiseFailure(Failure::TypeMismatch);
  // All digits of an integer literal of up to 18 places are among the first 18 read.
  if (number.pointPlace > kSignificantDigits) raiseFailure(Failure::TypeMismatch);
  const std::uint64_t magnitude =
      number.significant == 0 ? 0
                              : number.leading * tenToThe(number.pointPlace - number.significant);
  const std::uint64_t limit = number.suffix == '%' ? 32767 : 2147483647;
  if (magnitude > limit + (number.negative ? 1 : 0)) raiseFailure(Failure::TypeMismatch);
}

double decimalValue(std::string_view window, bool plainScan) {
  DecimalNumber number;
  if (!plainScan || !scanPlainDecimal(window, number)) number = scanDecimal(window);
  checkDecimalSuffix(number);
  if (number.significant == 0) return 0.0;
  // N is filled up with zeros to 18 digits.
  const std::uint64_t n = number.leading * tenToThe(kSignificantDigits - number.significant);
  int power = number.exponent + number.pointPlace - kSignificantDigits;
  if (power < kLowestPower) power = kLowestPower;
  if (power > kHighestPower) power = kHighestPower;
  // toDouble raises 6 from 2^1024 - 2^970 on, the least magnitude that rounds beyond a double.
  const double magnitude = scaleByPowerOfTen(Extended::fromInteger(static_cast<std::int64_t>(n)), power).toDouble();
  return number.negative ? -magnitude : magnitude;
}

// "&H" and "&O" numbers, and "&" followed by anything else as octal. `text` starts after "&".
double radixValue(std::string_view text) {
  unsigned base = 8;
  if (!text.empty() && upperAscii(text[0]) == 'H') {
    base = 16;
    text.remove_prefix(1);
  } else if (!text.empty() && upperAscii(text[0]) == 'O') {
    text.remove_prefix(1);
  }
  const std::string_view window = text.substr(0, kWindow);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < window.size() && (window[pos] == '+' || window[pos] == '-')) {
    negative = window[pos] == '-';
    ++pos;
  }
  // The low 32 bits give the value; a capped magnitude answers the range questions.
  std::uint32_t low = 0;
  std::uint64_t capped = 0;
  constexpr std::uint64_t kCap = std::uint64_t{1} << 40;
  bool sawDigit = false;
  for (; pos < window.size(); ++pos) {
    const char c = upperAscii(window[pos]);
    unsigned digit = 0;
    if (isDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    sawDigit = true;
    low = low * base + digit;
    capped = capped < kCap ? capped * base + digit : kCap;
  }
  const char next = pos < window.size() ? window[pos] : '\0';
  if (!sawDigit) {
    if (next == '%' || next == '&') raiseFailure(Failure::TypeMismatch);
    return 0.0;
  }
  std::int64_t value = 0;
  if (negative) {
    value = static_cast<std::int32_t>(0u - low);
  } else if (capped <= 65535 && next != '&') {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
  } else {
    value = static_cast<std::int32_t>(low);
  }
  if (next == '%' || next == '&') {
    const bool writtenFits = capped <= (negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1);
    if (!writtenFits) raiseFailure(Failure::TypeMismatch);
    if (next == '%' && (value < -32768 || value > 32767)) raiseFailure(Failure::TypeMismatch);
  }
  return static_cast<double>(value);
}

std::int64_t floorDivide(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

}  // namespace

Extended scaleByPowerOfTen(const Extended& x, int p) {
  if (p == 0) return x;
  const auto& table = p > 0 ? kTenToThePlus : kTenToTheMinus;
  const int magnitude = p > 0 ? p : -p;
  const int units = magnitude & 7;
  const int eights = (magnitude >> 3) & 7;
  const int sixtyFours = magnitude >> 6;
  auto factor = [&table](int index) { return tableFactor(table[static_cast<std::size_t>(index)]); };
  Extended y = x;
  if (units != 0) y = y * factor(kUnitsStart + units - 1);
  if (eights != 0) y = y * factor(kEightsStart + eights - 1);
  if (sixtyFours != 0) y = y * factor(kSixtyFoursStart + sixtyFours - 1);
  return y;
}

DigitForm digitForm(float a) {
  DigitForm form{};
  const Extended widened = Extended::fromSingle(a);
  form.sign = widened.negative() ? '-' : ' ';
  const Extended magnitude = widened.negative() ? -widened : widened;

  // The decimal exponent E, estimated from the biased exponent and the top 8 bits of the significand; it is
  // right or one too small.
  const std::int64_t biased = magnitude.biasedExponent();
  const std::int64_t top = static_cast<std::int64_t>(magnitude.significand() >> 56);
  int exponent = static_cast<int>(
      floorDivide(0x4D10 * biased + 0x4D * (biased / 256) + 0x9A * top - 0x134312F4, 65536));

  // y = |a| * 10^-E, brought below 1 (E one up when the estimate was one too small).
  Extended y = scaleByPowerOfTen(magnitude, -exponent);
  const bool nearOneOrAbove = y.biasedExponent() > 16382 ||
                              (y.biasedExponent() == 16382 && y.significand() >= kNearOneSignificand);
  if (nearOneOrAbove) {
    ++exponent;
    y = y * tableFactor(kTenToTheMinus[kUnitsStart]);
  }

  // The 16 digits D = floor((y + 922 * 2^-64) * 10^16), exactly. y = m * 2^-s with s >= 64, as y < 1.
  const int s = 16383 + 63 - y.biasedExponent();
  const UInt128 lifted = static_cast<UInt128>(y.significand()) + (static_cast<UInt128>(kLift) << (s - 64));
  const auto d = static_cast<std::uint64_t>((lifted * kTenToSixteen) >> s);

  // The 16 digits as text, without their trailing zeros.
  // Two independent 8-digit halves convert faster than one chain of 16 divisions.
  char digits[16];
  auto high = static_cast<std::uint32_t>(d / 100'000'000);
  auto low = static_cast<std::uint32_t>(d % 100'000'000);
  for (int i = 7; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + high % 10);
    digits[i + 8] = static_cast<char>('0' + low % 10);
    high /= 10;
    low /= 10;
  }
  int count = 16;
  while (count > 1 && digits[count - 1] == '0') --count;
  for (int i = 0; i < count; ++i) form.digits[i] = digits[i];
  form.count = count;
  form.exponent = exponent;
  return form;
}

namespace {

double parseNumberBy(std::string_view text, bool plainScan) {
  std::size_t start = 0;
  while (start < text.size() && isLeadingBlank(text[start])) ++start;
  if (start < text.size() && text[start] == '&') return radixValue(text.substr(start + 1));
  return decimalValue(text.substr(start, kWindow), plainScan);
}

}  // namespace

double parseNumber(std::string_view text) { return parseNumberBy(text, true); }

double parseNumberGeneral(std::string_view text) { return parseNumberBy(text, false); }

float toSingle(const Extended& x) { return x.toSingle(); }

Extended floorWhole(const Extended& x) { return x.floor(); }

std::string formatSingle(float value) {
  if (value == 0.0f) return " 0";
  // Every value the conversion formats is a whole number, nearly always below 10^7 in size. For
  // those the digit form holds exactly the decimal digits of the number: the extended steps err
  // by far less than the 0.4998 units that the lift before the floor leaves on either side, and there
  // are at most seven digits, so nothing is rounded and the fixed form is the digits alone.
  if (value > -kShortWholeBound && value < kShortWholeBound) {
    const auto whole = static_cast<std::int32_t>(value);
    if (static_cast<float>(whole) == value) {
      char text[16];
      return std::string(text, writeShortWhole(whole, text));
    }
  }
  return formatSingleGeneral(value);
}

std::string formatSingleGeneral(float value) {
  if (value == 0.0f) return " 0";
  const DigitForm form = digitForm(value);
  int digits[16] = {};
  int n = form.count;
  for (int i = 0; i < n; ++i) digits[i] = form.digits[i] - '0';
  int k = form.exponent - n;  // the power of ten of the last digit

  // Seven significant digits, rounded on the eighth of the 16-digit string, a half away from 0.
  if (n > 7) {
    const bool roundUp = digits[7] >= 5;
    k += n - 7;
    n = 7;
    if (roundUp) {
      int i = n - 1;
      while (i >= 0 && digits[i] == 9) digits[i--] = 0;
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = 1;  // 9999999 + 1 = 10000000: one digit, seven places up
        n = 1;
        k += 7;
      }
    }
    while (digits[n - 1] == 0) {
      --n;
      ++k;
    }
  }

  char text[24];
  int length = 0;
  text[length++] = form.sign;
  const int pointPlace = k + n;  // digits before the point
  if (k < -7 || pointPlace > 7) {
    const int power = pointPlace - 1;
    text[length++] = static_cast<char>('0' + digits[0]);
    if (n > 1) {
      text[length++] = '.';
      for (int i = 1; i < n; ++i) text[length++] = static_cast<char>('0' + digits[i]);
    }
    text[length++] = 'E';
    text[length++] = power < 0 ? '-' : '+';
    const int magnitude = power < 0 ? -power : power;
    if (magnitude >= 100) text[length++] = static_cast<char>('0' + magnitude / 100);
    text[length++] = static_cast<char>('0' + magnitude / 10 % 10);
    text[length++] = static_cast<char>('0' + magnitude % 10);
  } else if (k >= 0) {
    for (int i = 0; i < n; ++i) text[length++] = static_cast<char>('0' + digits[i]);
    for (int i = 0; i < k; ++i) text[length++] = '0';
  } else if (pointPlace > 0) {
    for (int i = 0; i < n; ++i) {
      if (i == pointPlace) text[length++] = '.';
      text[length++] = static_cast<char>('0' + digits[i]);
    }
  } else {
    text[length++] = '.';
    for (int i = 0; i < -pointPlace; ++i) text[length++] = '0';
    for (int i = 0; i < n; ++i) text[length++] = static_cast<char>('0' + digits[i]);
  }
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace quilmar
