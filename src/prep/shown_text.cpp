/*
 * Copies the bytes into a message one by one, turning each one outside 0x20 to 0x7e into four
 * characters: 0x1b becomes \x1b.
 */
#include "prep/shown_text.h"

namespace quilmar::prep {

namespace {
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

std::string shown(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char character : bytes) {
    // A signed char would make 0x80 and up negative, breaking the comparison and the index.
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= kFirstPrintable && byte < kDelete) {
      text += character;
    } else {
      text += "\\x";
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 0xf];
    }
  }
  return text;
}

}  // namespace quilmar::prep
