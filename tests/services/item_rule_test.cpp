/*
 * Checks how takeItem turns one typed line into its item, or refuses it by returning nothing.
 */
#include "services/item_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quilmar {
namespace {

struct ItemCase {
  const char* line;
  std::optional<std::string> item;  // nothing: "Redo from start"
};

TEST(ItemRule, LineToItem) {
  // Blanks, tabs and line feeds are skipped in front. A quote counts only as the first character
  // after them; it protects commas and blanks, and its closing quote may be missing. After a
  // closing quote only blanks and tabs may follow.
  const ItemCase cases[] = {
      {"PLAN", "PLAN"},
      {"  PLAN  ", "PLAN"},
      {"\t\n PLAN", "PLAN"},
      {"PLAN\t", "PLAN\t"},  // only blanks are cut at the end
      {"PL AN", "PL AN"},
      {"", ""},
      {"     ", ""},
      {"PLAN,HOUSE", std::nullopt},
      {"PLAN,", std::nullopt},
      {",", std::nullopt},
      {"\"PLAN,HOUSE\"", "PLAN,HOUSE"},
      {"\"PLAN", "PLAN"},
      {"\" PLAN \"", " PLAN "},
      {"  \"PLAN\" \t ", "PLAN"},
      {"\"PLAN\"X", std::nullopt},
      {"\"PLAN\",X", std::nullopt},
      {"\"\"", ""},
      {"\"", ""},
      {"PL\"AN\"", "PL\"AN\""},
      {"plan", "plan"},
      {"\xfe\x01", "\xfe\x01"},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(takeItem(c.line), c.item) << c.line;
}

}  // namespace
}  // namespace quilmar
