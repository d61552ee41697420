#pragma once

#include "dos_rules/extended.h"

namespace quilmar {

// The screen of the generated program as the DOS-era tool mapped drawing values onto it: a
// horizontal value (radius, angle) floored; a vertical one scaled by the single nearest 0.843,
// floored and turned over against row 199 (191 for a text). Every product, sum, difference and
// quotient is formed in extended precision and never narrowed before the floor, because the
// floor lets the last bits of a product decide the pixel.
inline constexpr float kVerticalScale = 0.843f;
inline constexpr float kScreenBottom = 199.0f;
inline constexpr float kTextBaseline = 191.0f;

// The narrowings to single, where a value beyond the single's range fails with Overflow; each
// caller narrows through `narrow(x, step)`, so that the converter can say where it failed.
enum class ScreenStep { ValueNarrowing, Floor, TurnOver };

// floor(single(value)): the value is narrowed to single before the floor, so 12.99999999 gives 13.
template <typename Narrow>
float screenColumn(double value, Narrow&& narrow) {
  const float single = narrow(Extended::fromDouble(value), ScreenStep::ValueNarrowing);
  return narrow(Extended::fromSingle(single).floor(), ScreenStep::Floor);
}

// base - floor(scale * value).
template <typename Narrow>
float screenRow(double value, float base, float scale, Narrow&& narrow) {
  const Extended product = Extended::fromSingle(scale) * Extended::fromDouble(value);
  const float floored = narrow(product.floor(), ScreenStep::Floor);
  return narrow(Extended::fromSingle(base) - Extended::fromSingle(floored), ScreenStep::TurnOver);
}

// The seed of a SOLID's fill from its three corners' whole pixels: floor of their mean.
template <typename Narrow>
float fillSeed(float a, float b, float c, Narrow&& narrow) {
  const Extended sum = Extended::fromSingle(a) + Extended::fromSingle(b) + Extended::fromSingle(c);
  return narrow((sum / Extended::fromInteger(3)).floor(), ScreenStep::Floor);
}

// The narrowing of one who needs no place: Overflow raised as Extended raises it.
struct PlainNarrowing {
  float operator()(const Extended& x, ScreenStep) const { return x.toSingle(); }
};

}  // namespace quilmar
