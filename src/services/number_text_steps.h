#pragma once

#include <string>
#include <string_view>

#include "dos_rules/extended.h"

namespace quilmar {

// x * 10^p for |p| <= 346: x times F(a), then F(8b), then F(64c) for |p| = 64c + 8b + a, each
// product rounded to extended; F is the table's F+ for p > 0 and F- for p < 0.
Extended scaleByPowerOfTen(const Extended& x, int p);

// The decimal digits of a nonzero finite single a: |a| is about 0.d1d2...dn * 10^exponent.
struct DigitForm {
  char sign;         // ' ' or '-'
  int count;         // n, 1 to 16
  char digits[16];   // d1 is not '0', dn is not '0'
  int exponent;
  std::string_view digitText() const { return {digits, static_cast<std::size_t>(count)}; }
};

// The leading 16 significant digits of |a|, rounded to nearest (a half goes up) through the
// table's extended steps, which can decide otherwise very close to a tie.
DigitForm digitForm(float a);

// parseNumber and formatSingle without their fast paths, for holding the two paths together.
double parseNumberGeneral(std::string_view text);
std::string formatSingleGeneral(float value);

}  // namespace quilmar
