// Numbers for the converter: plain decimals only, never exponent form.
#pragma once

#include <string>
#include <string_view>

#include "prep/drawing.h"

namespace quilmar::prep {

inline constexpr int kSignificantDigits = 10;
inline constexpr int kMostDecimals = 9;

// Optional '-', digits with at most one '.', at least one digit.
bool isPlainDecimal(std::string_view text);

// A computed value rounded to 10 significant digits and to at most 9 decimals, so that
// 29.999999999999996 is written 30 and a rounding remainder of -1e-15 is written 0.
std::string computedDecimal(double value);
void appendComputedDecimal(std::string& out, double value);

// The longest text writeShortDecimalText writes: a sign, 16 whole digits, the point and 9
// decimals fit with room to spare.
inline constexpr std::size_t kLongestShortDecimal = 32;

// The drawing's own text where it is a plain decimal, else the computed form.
std::string decimalText(const Number& number);
void appendDecimalText(std::string& out, const Number& number);
// The same text written at `at`, which has room for kLongestShortDecimal bytes (all of them may
// be written over), when it needs no exact conversion; returns its end, or null (nothing
// decided: appendDecimalText writes it).
char* writeShortDecimalText(char* at, const Number& number);

}  // namespace quilmar::prep
