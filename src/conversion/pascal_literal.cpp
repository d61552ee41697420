/*
 * Builds the literal in one pass, leaving and re-entering the quotes around each control byte.
 */
#include "conversion/pascal_literal.h"

namespace quilmar {

std::string pascalLiteral(std::string_view text) {
  std::string literal;
  literal.reserve(text.size() + 2);
  literal.push_back('\'');
  for (char c : text) {
    // Where char is signed, bytes from 128 up would otherwise compare below 32.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      literal += "'#";
      literal += std::to_string(byte);
      literal.push_back('\'');
    } else {
      if (c == '\'') literal.push_back('\'');
      literal.push_back(c);
    }
  }
  literal.push_back('\'');
  return literal;
}

}  // namespace quilmar
