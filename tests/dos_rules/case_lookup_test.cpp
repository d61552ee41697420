/*
 * Checks how a DOS name, which ignores case, is matched against directory entries that may differ
 * only in case.
 */
#include "dos_rules/case_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilmar {
namespace {

TEST(CaseLookup, TheNameItselfElseTheFirstCaseTwinInByteOrder) {
  using Names = std::vector<std::string>;
  // The order of the entries doesn't decide: "Plan.dxf" wins from second position, as 'P' is 0x50
  // and 'p' 0x70.
  const struct {
    Names entries;
    const char* component;
    const char* found;  // nullptr: nothing
  } cases[] = {
      {{"plan.dxf", "PLAN.DXF", "Plan.dxf"}, "PLAN.DXF", "PLAN.DXF"},
      {{"plan.dxf", "Plan.dxf"}, "PLAN.DXF", "Plan.dxf"},  // 'P' sorts before 'p'
      {{"pLAN.dxf", "plan.dxf"}, "PLAN.DXF", "pLAN.dxf"},
      {{"plans.dxf", "plan.dx"}, "PLAN.DXF", nullptr},
      {{}, "PLAN.DXF", nullptr},
      // Only ASCII letters fold: byte 0xE9 is not 0xC9.
      {{"\xE9T\xC9.DXF"}, "\xC9T\xC9.DXF", nullptr},
  };
  for (const auto& c : cases) {
    const auto found = caseLookup(c.entries, c.component);
    if (c.found == nullptr) {
      EXPECT_FALSE(found) << c.component << " found " << found.value_or("");
    } else {
      // With value_or an empty result fails as a readable mismatch instead of an access to a
      // missing value.
      EXPECT_EQ(found.value_or("(nothing)"), c.found) << c.component;
    }
  }
}

}  // namespace
}  // namespace quilmar
