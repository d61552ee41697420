#include "conversion/coordinate_mapper.h"

#include "conversion/service_calls.h"
#include "services/extended.h"
#include "services/number_text.h"

namespace quilmar {

namespace {

NumberSlot wholeSlot(float whole) { return NumberSlot{formatSingle(whole), whole}; }

}  // namespace

NumberSlot CoordinateMapper::plainValue(std::string_view valueLine) const {
  // The parsed double is narrowed to single before the floor, so 12.99999999 gives 13.
  const float value = located::toSingle(Extended::fromDouble(located::parseNumber(valueLine)));
  return wholeSlot(located::toSingle(floorWhole(Extended::fromSingle(value))));
}

NumberSlot CoordinateMapper::verticalValue(std::string_view valueLine, float base) const {
  const Extended product =
      Extended::fromSingle(verticalScale_) * Extended::fromDouble(located::parseNumber(valueLine));
  const float floored = located::toSingle(floorWhole(product));
  return wholeSlot(located::toSingle(Extended::fromSingle(base) - Extended::fromSingle(floored)));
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
