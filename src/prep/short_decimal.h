// A plain decimal of up to 19 digits read without the general reader.
#pragma once

#include <string_view>

namespace quilmar::prep {

// `text` as [-]digits[.digits] (a digit on at least one side of the point) with at most 19
// significant digits and 19 decimals, read exactly: its digits as a 64-bit whole number divided
// by 10^decimals in 128-bit integers, rounded once to the nearest double (ties to even). False
// for anything else, `value` untouched: the general reader decides.
bool readShortDecimal(std::string_view text, double& value);

}  // namespace quilmar::prep
