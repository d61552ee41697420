/*
 * Turns a typed file name into a word that Pascal accepts as a program name. The path is cut off
 * first, then each unfit byte is replaced, and the start and the reserved words are checked on the
 * result.
 */
#include "conversion/program_name.h"

#include <algorithm>
#include <array>

#include "dos_rules/ascii_case.h"

namespace quilmar {

namespace {

// Reserved words of the Pascal dialects a generated program is compiled with, in lower case,
// and the units every generated program loads, whose names the program may not take.
constexpr std::array<std::string_view, 56> kReservedWords{
    "and",       "array",     "asm",       "begin",     "case",
    "const",     "constructor", "destructor", "div",     "do",
    "downto",    "else",      "end",       "exports",   "file",
    "for",       "function",  "goto",      "if",        "implementation",
    "in",        "inherited", "inline",    "interface", "label",
    "library",   "mod",       "nil",       "not",       "object",
    "of",        "operator",  "or",        "packed",    "procedure",
    "program",   "record",    "repeat",    "set",       "shl",
    "shr",       "string",    "then",      "to",        "type",
    "unit",      "until",     "uses",      "var",       "while",
    "with",      "xor",
    "graph",     "crt",       "system",    "cthreads",
};

// Plain ranges keep the locale out: a byte above 127 fails, so a letter of two such bytes becomes
// two underscores.
bool isIdentifierByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isReservedWord(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
  return std::find(kReservedWords.begin(), kReservedWords.end(), lower) != kReservedWords.end();
}

}  // namespace

std::string programIdentifier(std::string_view typedName) {
  // A name ending in a separator leaves nothing here, so "C:\" ends up as "_".
  if (auto cut = typedName.find_last_of("\\/:"); cut != std::string_view::npos) {
    typedName.remove_prefix(cut + 1);
  }
  std::string identifier;
  identifier.reserve(typedName.size() + 2);
  // A dot is replaced too, so an extension stays in the name: "plan.dxf" gives "plan_dxf".
  for (char c : typedName) identifier.push_back(isIdentifierByte(c) ? c : '_');
  if (identifier.empty() || (identifier.front() >= '0' && identifier.front() <= '9')) {
    identifier.insert(identifier.begin(), '_');
  }
  // Tested on the finished text. No table word contains "_", so one appended underscore is enough
  // to leave the table.
  if (isReservedWord(identifier)) identifier.push_back('_');
  return identifier;
}

}  // namespace quilmar
