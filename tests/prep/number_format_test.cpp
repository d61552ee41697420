// The computed decimals by std::to_chars against the formatter they replaced (printf's
// rounding, strtod, log10), kept here as the reference: every text must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "prep/number_format.h"
#include "support/random.h"

namespace quilmar::prep {
namespace {

constexpr int kRandomCases = 1'000'000;

std::string referenceDecimal(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, value);
  const double rounded = std::strtod(buffer, nullptr);
  // (Beyond the largest double the digits read as infinity, printed "inf" whatever the decimals.)
  const int exponent = rounded == 0 || !std::isfinite(rounded)
                           ? 0
                           : static_cast<int>(std::floor(std::log10(std::abs(rounded))));
  const int decimals = std::clamp(kSignificantDigits - 1 - exponent, 0, kMostDecimals);
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  std::string text(buffer);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

void expectSame(double value) {
  ASSERT_EQ(computedDecimal(value), referenceDecimal(value))
      << "bits " << std::bit_cast<std::uint64_t>(value);
}

TEST(ComputedDecimal, EdgeValuesAsTheFormerFormatter) {
  using limits = std::numeric_limits<double>;
  const double edges[] = {
      0.0, -0.0, limits::min(), -limits::min(), limits::denorm_min(), limits::max(), -limits::max(),
      limits::infinity(), -limits::infinity(), limits::quiet_NaN(), limits::epsilon(),
      0.5, 1, 9.9999999995, 9.9999999994999, 99999.999995, 999999999.95, 999999999.5,
      1e9, 1e10, 9999999999.5, 0.1, 0.01, 0.00000000049, 0.0000000005, 0.00000000051,
      1.0000000005, 0.12345678950, 1e15, 1e22, 1e23, 1.234567891e25, 638.99999999999,
      29.999999999999996, 1e-300, 123456789012345678.0};
  for (double value : edges) {
    expectSame(value);
    expectSame(-value);
    expectSame(std::nextafter(value, 0.0));
    expectSame(std::nextafter(value, limits::infinity()));
  }
  // Halfway cases at every place where the rounding to 10 digits or to 9 decimals can tie.
  for (int exponent = -12; exponent <= 20; ++exponent) {
    const double scale = std::pow(10.0, exponent);
    for (double mantissa : {1.0000000005, 1.2345678905, 9.9999999995, 5.0000000005, 2.5})
      expectSame(mantissa * scale);
  }
}

// Where the fast formatter guesses the decimal exponent and puts it right, where it writes 0
// without looking, and where it hands over to the exact conversions.
TEST(ComputedDecimal, AroundPowersOfTenAndTheFastRangeEnds) {
  for (int exponent = -12; exponent <= 17; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (double factor : {1.0, 1 - 5e-11, 1 + 5e-11, 1 - 4.9e-11, 1 - 5.1e-11, 0.99999999995,
                          0.999999999949, 0.5, 2.0, 3.0000000005, 7.77}) {
      double value = power * factor;
      for (int step = 0; step < 3; ++step) {
        expectSame(value);
        expectSame(-value);
        value = std::nextafter(value, 0.0);
      }
    }
  }
  for (double edge : {4e-10, 4.5e-10, 4.9999999995e-10, 5e-10, 5.000000001e-10, 1e15,
                      999999999999999.9, 999999999999999.4, 999999999950000.0}) {
    expectSame(edge);
    expectSame(std::nextafter(edge, 0.0));
    expectSame(std::nextafter(edge, 1e300));
  }
}

TEST(ComputedDecimal, RandomValuesAsTheFormerFormatter) {
  Random random(20261226);
  for (int i = 0; i < kRandomCases; ++i) {
    double value = 0;
    switch (i % 4) {
      case 0:  // any bit pattern: every exponent
        value = std::bit_cast<double>(random.next());
        break;
      case 1:  // drawing-sized values with a long fraction
        value = static_cast<double>(static_cast<std::int64_t>(random.next() >> 20)) /
                std::pow(10.0, random.between(0, 14));
        break;
      case 2:  // values near whole numbers and their tenths, where rounding decides
        value = static_cast<double>(random.between(-100000, 100000)) / 10 +
                static_cast<double>(random.between(-50, 50)) * 1e-12;
        break;
      default: {  // a half in the eleventh digit, or one decimal beyond the ninth, at any scale
        const auto digits = static_cast<double>(random.next() % 10'000'000'000ULL) * 10 + 5;
        value = digits * std::pow(10.0, random.between(-22, 5));
        if (random.coin()) value = std::nextafter(value, random.coin() ? 0.0 : 1e300);
        break;
      }
    }
    if (random.coin()) value = -value;
    expectSame(value);
  }
}

}  // namespace
}  // namespace quilmar::prep
