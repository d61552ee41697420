// The short reader against std::from_chars, the reader it stands in front of: the same double
// for every text it takes, and the texts outside its form left to the general reader.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "prep/short_decimal.h"
#include "support/random.h"

namespace quilmar::prep {
namespace {

constexpr int kRandomCases = 2'000'000;

void expectAsFromChars(const std::string& text) {
  double fast = 0;
  ASSERT_TRUE(readShortDecimal(text, fast)) << text;
  double general = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), general);
  ASSERT_EQ(ec, std::errc{}) << text;
  ASSERT_EQ(ptr, text.data() + text.size()) << text;
  ASSERT_EQ(std::signbit(fast), std::signbit(general)) << text;
  ASSERT_EQ(fast, general) << text;
}

TEST(ShortDecimal, ReadsAsTheGeneralReader) {
  const char* const texts[] = {
      "0", "-0", "0.0", "-0.000", ".5", "5.", "-.25", "1", "10", "0.1", "0.3", "2.5",
      "9007199254740993", "9007199254740992.5", "18446744073709551615", "9999999999999999999",
      "1000000000000000000", "0.0000000000000000001", "0.1234567890123456789",
      "123456789.0123456789", "33703.271747785824", "39261.421982145832",
      "-1.7976931348623157", "4.9406564584124654", "0000000000000000000000123.5",
      "1.00000000000000011102230246251565", "0.30000000000000004441"};
  for (const char* text : texts) {
    double value = 0;
    const std::string held(text);
    if (readShortDecimal(held, value)) expectAsFromChars(held);
  }
  // Every one of these is in the short form and must be taken.
  for (const char* text : {"0", "-0", ".5", "5.", "9007199254740993", "9223372036854775807",
                           "0.0000000000000000001", "0.1234567890123456789", "33703.271747785824"})
    expectAsFromChars(text);
}

TEST(ShortDecimal, LeavesOtherFormsToTheGeneralReader) {
  for (const char* text : {"", "-", ".", "-.", "1e5", "1E-3", "+1", "1.2.3", " 1", "1 ", "0x10",
                           "inf", "nan", "12345678901234567890", "0.12345678901234567890",
                           "1.00000000000000000000"}) {
    double value = 42;
    EXPECT_FALSE(readShortDecimal(text, value)) << text;
    EXPECT_EQ(value, 42) << text;
  }
}

// Digit strings of every length up to 19 with the point anywhere, many near halfway between
// two doubles (the digits of a double's neighbour midpoint, cut or carried on).
TEST(ShortDecimal, RandomTextsAsTheGeneralReader) {
  Random random(20261227);
  for (int i = 0; i < kRandomCases; ++i) {
    std::string digits;
    if (i % 2 == 0) {
      const int count = random.between(1, 19);
      for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + random.below(10));
    } else {
      // A midpoint between two neighbouring doubles, written to 17-19 digits.
      const double low = static_cast<double>(random.next() >> random.between(11, 63)) /
                         std::pow(10.0, random.between(0, 19));
      const double high = std::nextafter(low, 1e300);
      char text[64];
      std::snprintf(text, sizeof text, "%.*e", random.between(16, 18), low / 2 + high / 2);
      for (const char* c = text; *c != 'e'; ++c)
        if (*c != '.') digits += *c;
    }
    const int decimals = random.between(0, std::min<int>(19, static_cast<int>(digits.size())));
    std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) text += "." + digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    if (random.coin()) text = "-" + text;
    double value = 0;
    if (readShortDecimal(text, value)) expectAsFromChars(text);
  }
}

}  // namespace
}  // namespace quilmar::prep
