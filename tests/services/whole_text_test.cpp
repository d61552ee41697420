#include "services/whole_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace quilmar {
namespace {

// The text of a whole as formatSingle writes it: a blank or "-", then the digits.
std::string expectedText(std::int32_t whole) {
  char digits[16];
  const auto magnitude = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  return (whole < 0 ? "-" : " ") + std::string(digits, end);
}

TEST(WholeText, EveryShortWholeIsItsSignAndDigits) {
  // Every whole of both sizes of the digit steps (four digits at most, and up to seven).
  for (std::int32_t whole = -(kShortWholeBound - 1); whole < kShortWholeBound; ++whole) {
    char text[9];
    const std::size_t length = writeShortWhole(whole, text);
    if (std::string_view(text, length) != expectedText(whole)) {
      FAIL() << whole << " is written " << std::string(text, length);
    }
  }
}

}  // namespace
}  // namespace quilmar
