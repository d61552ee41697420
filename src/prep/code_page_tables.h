// Upper halves of the single-byte code pages a drawing may declare in $DWGCODEPAGE.
#pragma once

#include <array>

namespace quilmar::prep {

using UpperHalf = std::array<char32_t, 128>;

extern const UpperHalf kDos437;
extern const UpperHalf kDos850;
extern const UpperHalf kDos852;
extern const UpperHalf kDos866;
extern const UpperHalf kAnsi1250;
extern const UpperHalf kAnsi1251;
extern const UpperHalf kAnsi1252;
extern const UpperHalf kAnsi1253;
extern const UpperHalf kAnsi1254;
extern const UpperHalf kAnsi1257;

}  // namespace quilmar::prep
