#pragma once

#include <string>
#include <string_view>

#include "dos_rules/extended.h"

namespace quilmar {

// The number that a text begins with, as a double. Raises 6 (magnitude beyond the double range)
// or 13 (a "%" or "&" suffix that does not fit); any other text gives a number, +0 at worst.
double parseNumber(std::string_view text);
// Rounds to the nearest single, ties to even; raises 6 for |x| >= 2^128 - 2^103.
float toSingle(const Extended& x);
// The largest whole number not above x, exactly; a zero keeps its sign. Never fails.
Extended floorWhole(const Extended& x);
// The number text of a single: a sign character (blank or "-"), then at most seven significant
// digits in fixed or exponent form. Never fails.
std::string formatSingle(float value);

}  // namespace quilmar
