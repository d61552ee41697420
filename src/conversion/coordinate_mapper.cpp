/*
 * Parses number lines, maps them to screen positions and spells the results into slots, as the
 * general route that the header's fast paths fall back on. The constructor prepares the integer
 * form of the scale that the vertical fast path multiplies by. Lines without padding are copied
 * into padded room first; longer ones go straight to the general route.
 */
#include "conversion/coordinate_mapper.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "conversion/places.h"
#include "conversion/service_calls.h"
#include "dos_rules/screen_mapping.h"
#include "dos_rules/extended.h"
#include "services/number_text.h"
#include "services/whole_text.h"

namespace quilmar {

namespace {

using plain_decimal::shortWholeSlot;

NumberSlot wholeSlot(float whole) {
  // The range test comes first because converting an out-of-range float to an integer is
  // undefined; NaN fails it too and goes to formatSingle, as do values with a fraction.
  if (whole > -kShortWholeBound && whole < kShortWholeBound) {
    const auto shortWhole = static_cast<std::int32_t>(whole);
    if (static_cast<float>(shortWhole) == whole) {
      NumberSlot slot;
      shortWholeSlot(shortWhole, slot);
      return slot;
    }
  }
  return NumberSlot{SlotText(formatSingle(whole)), whole};
}

}  // namespace

CoordinateMapper::CoordinateMapper(float verticalScale) : verticalScale_(verticalScale) {
  // A positive normal scale is scaleSignificand * 2^-scaleShift. From 2^-28 on, a fraction of at
  // least 2^-scaleShift is far more than the 2^-51 relative error of a product below 2^22.
  const auto bits = std::bit_cast<std::uint32_t>(verticalScale);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const int shift = 150 - biased;
  // A scale of 0.75 has biased exponent 126, so shift 24 and significand 12582912, and 12582912 /
  // 2^24 is 0.75. A zero, negative, subnormal, infinite or NaN scale leaves both fields 0, which
  // sends every vertical value to the general route.
  if ((bits >> 31) == 0 && biased != 0 && shift >= 1 && shift <= 28) {
    scaleSignificand_ = (bits & ((1u << 23) - 1)) | (1u << 23);
    scaleShift_ = shift;
  }
}

NumberSlot CoordinateMapper::plainValueGeneral(std::string_view valueLine) const {
  const double parsed = located::parseNumber(valueLine, place("plain value parse"));
  // The callback gives each narrowing to single its own place, so the two steps stay
  // distinguishable.
  return wholeSlot(screenColumn(parsed, [](const Extended& x, ScreenStep step) {
    return step == ScreenStep::ValueNarrowing ? located::toSingle(x, place("plain value narrowing"))
                                              : located::toSingle(x, place("plain value floor"));
  }));
}

NumberSlot CoordinateMapper::verticalValueGeneral(std::string_view valueLine, float base) const {
  const double parsed = located::parseNumber(valueLine, place("vertical value parse"));
  return wholeSlot(screenRow(parsed, base, verticalScale_, [](const Extended& x, ScreenStep step) {
    return step == ScreenStep::Floor ? located::toSingle(x, place("vertical value floor"))
                                     : located::toSingle(x, place("vertical value turn"));
  }));
}

NumberSlot CoordinateMapper::fillValue(float a, float b, float c) const {
  return wholeSlot(fillSeed(a, b, c, [](const Extended& x, ScreenStep) {
    return located::toSingle(x, place("fill seed"));
  }));
}

bool CoordinateMapper::collinear(const NumberSlot& x1, const NumberSlot& y1, const NumberSlot& x2,
                                 const NumberSlot& y2, const NumberSlot& x3,
                                 const NumberSlot& y3) {
  auto e = [](const NumberSlot& slot) { return Extended::fromSingle(slot.whole); };
  // Twice the triangle's signed area: corners (0,0), (2,2), (4,4) give 2*4 - 4*2 = 0. Two equal
  // corners also give zero.
  const Extended cross = (e(x2) - e(x1)) * (e(y3) - e(y1)) - (e(x3) - e(x1)) * (e(y2) - e(y1));
  return cross.isZero();
}

namespace {
// Room for a short line and its slack.
struct LineRoom {
  static constexpr std::size_t kLongest = 24;
  char bytes[kLongest + kLineSlack] = {};
  // Copies without a bounds check, so callers must test kLongest first; the bytes after the line
  // stay zero.
  explicit LineRoom(std::string_view line) { std::memcpy(bytes, line.data(), line.size()); }
};
}  // namespace

PaddedLine CoordinateMapper::inRoom(const char* room, std::size_t size) {
  return PaddedLine({room, size});
}

NumberSlot CoordinateMapper::plainValue(std::string_view valueLine) const {
  if (valueLine.size() > LineRoom::kLongest) return plainValueGeneral(valueLine);
  // The padded line points into this local, which must outlive the call below.
  const LineRoom room(valueLine);
  return plainValue(inRoom(room.bytes, valueLine.size()));
}

NumberSlot CoordinateMapper::verticalValue(std::string_view valueLine, float base) const {
  if (valueLine.size() > LineRoom::kLongest) return verticalValueGeneral(valueLine, base);
  const LineRoom room(valueLine);
  return verticalValue(inRoom(room.bytes, valueLine.size()), base);
}

}  // namespace quilmar
