/*
 * Pins how typed names and drawing texts become Pascal source: a name must turn into a valid
 * identifier, and a text into a literal that stands for the same bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "conversion/pascal_literal.h"
#include "conversion/program_name.h"

namespace quilmar {
namespace {

// The path goes first, then bytes an identifier can't hold become '_': "a/b/house-1" gives
// "house-1", then "house_1". A leading digit gets '_' before it, a reserved or unit name '_' after
// it in any case, but only as a whole word: "ENDS" stays.
TEST(ProgramIdentifier, MadeFromTheTypedName) {
  const std::pair<std::string, std::string> cases[] = {
      {"PLAN", "PLAN"},     {"plan", "plan"},       {"SUB\\PLAN", "PLAN"},
      {"..\\A B", "A_B"},   {"3D", "_3D"},          {"END", "END_"},
      {"end", "end_"},      {"Program", "Program_"}, {"C:PLAN", "PLAN"},
      {"a/b/house-1", "house_1"}, {"", "_"},        {"SUB\\", "_"},
      {"X\xE9Y", "X_Y"},    {"_A", "_A"},           {"ENDS", "ENDS"},
      {"implementation", "implementation_"},        {"9", "_9"},
      {"GRAPH", "GRAPH_"},  {"Crt", "Crt_"},        {"SYSTEM", "SYSTEM_"},
  };
  for (const auto& [typed, identifier] : cases) {
    EXPECT_EQ(programIdentifier(typed), identifier) << typed;
  }
}

// A quote is doubled; a control byte closes the quotes, stands as # and its number, and reopens
// them. Bytes from 0x7F up stay as they are.
TEST(PascalLiteral, QuotesAndControlBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"HELLO", "'HELLO'"},
      {"IT'S", "'IT''S'"},
      {std::string("A\nB"), "'A'#10'B'"},
      {"\t", "''#9''"},
      {std::string("\x01\x02"), "''#1''#2''"},
      {"", "''"},
      {"''", "''''''"},
      {"  x  ", "'  x  '"},
      {std::string("\x7F\xE9\xFF"), std::string("'\x7F\xE9\xFF'")},
      {std::string("A\x1B[2J"), "'A'#27'[2J'"},
      {"'); Halt; ('", "'''); Halt; ('''"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(pascalLiteral(text), literal) << text;
}

}  // namespace
}  // namespace quilmar
