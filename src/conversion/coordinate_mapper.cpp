#include "conversion/coordinate_mapper.h"

#include <bit>
#include <cstdint>

#include "conversion/service_calls.h"
#include "services/extended.h"
#include "services/number_text.h"
#include "services/power_of_ten_table.h"

namespace quilmar {

namespace {

// Wholes below this are exact in a single, and so are their sums with a base of the same bound.
constexpr std::uint64_t kWholeBound = std::uint64_t{1} << 22;
// 10^12 < 2^40: a product of twelve digits and a single's significand fits 64 bits.
constexpr std::uint64_t kTwelveDigits = 1'000'000'000'000;

NumberSlot wholeSlot(float whole) { return NumberSlot{formatSingle(whole), whole}; }

// The common value line: a sign, 1 to 18 digits and at most one point, nothing else. Its value
// is (negative ? -1 : 1) * digits / 10^fractionDigits, exactly.
struct PlainDecimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int fractionDigits = 0;
};

bool readPlainDecimal(std::string_view line, PlainDecimal& number) {
  const char* p = line.data();
  const char* const end = p + line.size();
  if (p < end && (*p == '-' || *p == '+')) number.negative = *p++ == '-';
  if (end - p > 19) return false;
  // Two tight loops, before and after the point, over a local sum.
  std::uint64_t digits = 0;
  const char* const wholeFrom = p;
  for (unsigned digit; p < end && (digit = static_cast<unsigned>(*p - '0')) < 10; ++p) {
    digits = digits * 10 + digit;
  }
  long count = p - wholeFrom;
  int fractionDigits = 0;
  if (p != end) {
    if (*p != '.') return false;
    const char* const fractionFrom = ++p;
    for (unsigned digit; p < end && (digit = static_cast<unsigned>(*p - '0')) < 10; ++p) {
      digits = digits * 10 + digit;
    }
    if (p != end) return false;
    fractionDigits = static_cast<int>(end - fractionFrom);
    count += fractionDigits;
  }
  if (count == 0 || count > 18) return false;
  number.digits = digits;
  number.fractionDigits = fractionDigits;
  return true;
}

// Why the fast paths give what the general path gives, for a plain decimal v = digits / 10^f:
// - parseNumber forms v in extended with at most three rounded products by correctly rounded
//   table factors (relative error below 2^-61) and rounds that to double: d = v (1 + e),
//   |e| < 2^-52. The narrowing to single adds at most 2^-24 relative, so the single s lies
//   within |v| * 2^-23 of v.
// - The product with the scale (a single, exact in extended) is rounded once more, by at most
//   2^-64 relative: p lies within |scale * v| * 2^-51 of the exact scale * v.
// So a value whose distance from the wholes on either side is larger than that has the floor
// of the exact value, which integer arithmetic gives; a value too near a whole takes the general
// path. A whole v (no remainder) is exact in double and single when below 2^22, as is its floor.
// For the product it is enough to know an interval that holds the exact scale * v and keeps
// that distance from the wholes, which its first twelve digits give.
bool plainWhole(const PlainDecimal& number, float& whole) {
  const std::uint64_t unit = tenToThe(number.fractionDigits);
  const std::uint64_t wholePart = number.digits / unit;
  const std::uint64_t remainder = number.digits % unit;
  if (wholePart >= kWholeBound) return false;
  if (remainder == 0) {
    // parseNumber gives +0 for every zero, "-0.0" included.
    const auto magnitude = static_cast<float>(wholePart);
    whole = number.negative && wholePart != 0 ? -magnitude : magnitude;
    return true;
  }
  // remainder / unit > v * 2^-23 exactly when remainder > digits / 2^23, whose floor will do.
  const std::uint64_t margin = number.digits >> 23;
  if (remainder <= margin || unit - remainder <= margin) return false;
  whole = number.negative ? -static_cast<float>(wholePart + 1) : static_cast<float>(wholePart);
  return true;
}

// scale = scaleSignificand * 2^-scaleShift.
bool verticalWhole(const PlainDecimal& number, std::uint64_t scaleSignificand, int scaleShift,
                   float base, float& turned) {
  if (!(base > -0x1p22f && base < 0x1p22f)) return false;
  const auto baseWhole = static_cast<std::int32_t>(base);
  if (static_cast<float>(baseWhole) != base) return false;
  // Digits beyond the twelfth are dropped: v' = kept / 10^f' <= |v| < v' + 10^-f', kept < 2^40.
  std::uint64_t kept = number.digits;
  int fractionDigits = number.fractionDigits;
  bool dropped = false;
  if (kept >= kTwelveDigits) {
    int drop = 0;
    while (tenToThe(drop) * kTwelveDigits <= kept) ++drop;
    if (drop > fractionDigits) return false;  // far beyond the wholes a single keeps exactly
    kept /= tenToThe(drop);
    fractionDigits -= drop;
    dropped = true;
  }
  // scale * |v| * 2^scaleShift lies in [low, high + 1): low from v', high from v' + 10^-f' when
  // digits were dropped. The products stay below 2^64 as kept < 2^40.
  const std::uint64_t unit = tenToThe(fractionDigits);
  const std::uint64_t low = scaleSignificand * kept / unit;
  const std::uint64_t high = dropped ? scaleSignificand * (kept + 1) / unit : low;
  // Both ends in one whole's span, 2^-scaleShift clear of the wholes on either side.
  const std::uint64_t fractionMask = (std::uint64_t{1} << scaleShift) - 1;
  if ((low >> scaleShift) != (high >> scaleShift) || (low & fractionMask) == 0 ||
      (high & fractionMask) == fractionMask) {
    return false;
  }
  const std::uint64_t floorMagnitude = low >> scaleShift;
  if (floorMagnitude >= kWholeBound) return false;
  const std::int64_t floored = number.negative ? -static_cast<std::int64_t>(floorMagnitude) - 1
                                               : static_cast<std::int64_t>(floorMagnitude);
  turned = static_cast<float>(baseWhole - floored);
  return true;
}

}  // namespace

// A failure is located by its call's file, line and column (call_site.h), and the reports of
// earlier builds name the calls below by these lines: their numbering is held here.
#line 145
CoordinateMapper::CoordinateMapper(float verticalScale) : verticalScale_(verticalScale) {
  // A positive normal scale is scaleSignificand * 2^-scaleShift. From 2^-28 on, a fraction of at
  // least 2^-scaleShift is far more than the 2^-51 relative error of a product below 2^22.
  const auto bits = std::bit_cast<std::uint32_t>(verticalScale);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const int shift = 150 - biased;
  if ((bits >> 31) == 0 && biased != 0 && shift >= 1 && shift <= 28) {
    scaleSignificand_ = (bits & ((1u << 23) - 1)) | (1u << 23);
    scaleShift_ = shift;
  }
}

NumberSlot CoordinateMapper::plainValue(std::string_view valueLine) const {
  if (PlainDecimal number; readPlainDecimal(valueLine, number)) {
    if (float whole; plainWhole(number, whole)) {
      // Nothing on the fast path can fail, so it calls no service.
      return wholeSlot(whole);
    }
  }
  return plainValueGeneral(valueLine);
}

NumberSlot CoordinateMapper::plainValueGeneral(std::string_view valueLine) const {
  // The parsed double is narrowed to single before the floor, so 12.99999999 gives 13.
  const float value = located::toSingle(Extended::fromDouble(located::parseNumber(valueLine)));
  return wholeSlot(located::toSingle(floorWhole(Extended::fromSingle(value))));
}

NumberSlot CoordinateMapper::verticalValue(std::string_view valueLine, float base) const {
  if (PlainDecimal number; scaleShift_ != 0 && readPlainDecimal(valueLine, number)) {
    if (float turned; verticalWhole(number, scaleSignificand_, scaleShift_, base, turned)) {
      // Nothing on the fast path can fail, so it calls no service.
      return wholeSlot(turned);
    }
  }
  return verticalValueGeneral(valueLine, base);
}

NumberSlot CoordinateMapper::verticalValueGeneral(std::string_view valueLine, float base) const {
  const Extended product =
      Extended::fromSingle(verticalScale_) * Extended::fromDouble(located::parseNumber(valueLine));
  const float floored = located::toSingle(floorWhole(product));
  const Extended turned = Extended::fromSingle(base) - Extended::fromSingle(floored);
  return wholeSlot(located::toSingle(turned));
}

NumberSlot CoordinateMapper::fillValue(float a, float b, float c) const {
  const Extended sum = Extended::fromSingle(a) + Extended::fromSingle(b) + Extended::fromSingle(c);
  return wholeSlot(located::toSingle(floorWhole(sum / Extended::fromInteger(3))));
}

bool CoordinateMapper::collinear(const NumberSlot& x1, const NumberSlot& y1, const NumberSlot& x2,
                                 const NumberSlot& y2, const NumberSlot& x3,
                                 const NumberSlot& y3) {
  auto e = [](const NumberSlot& slot) { return Extended::fromSingle(slot.whole); };
  const Extended cross = (e(x2) - e(x1)) * (e(y3) - e(y1)) - (e(x3) - e(x1)) * (e(y2) - e(y1));
  return cross.isZero();
}

}  // namespace quilmar
