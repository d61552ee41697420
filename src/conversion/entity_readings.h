#pragma once

#include <array>
#include <span>

#include "conversion/coordinate_mapper.h"
#include "conversion/entity_kind.h"
#include "conversion/line_key.h"
#include "conversion/places.h"
#include "conversion/value_slots.h"
#include "services/place.h"

namespace quilmar {

// What a value line becomes: a horizontal value (or radius, or angle), a vertical one turned
// over against a base row, or a TEXT's own line as it stands.
enum class ValueShape : std::uint8_t { Plain, Vertical, Text };

// The statements an entity's slots go into.
enum class StatementShape : std::uint8_t { Line, Circle, Arc, Text, Solid, Point };

// One code an entity's reader takes, where its value goes, and the place of the value's read.
struct ValueRow {
  ShortText code;
  ValueShape shape;
  NumberSlot ValueSlots::* slot;  // null for ValueShape::Text, which goes to ValueSlots::text
  float base;                     // the row a vertical value is turned over against
  Place read;
};

// How one kind of entity is read: the place of its code reads, the codes it takes (the last
// completes the entity), and its statements.
struct KindReading {
  Place codeRead;
  std::span<const ValueRow> rows;
  StatementShape statement;
};

namespace detail {

inline constexpr float kBottom = CoordinateMapper::kScreenBottom;
inline constexpr float kBaseline = CoordinateMapper::kTextBaseline;
inline constexpr float kNoBase = 0.0f;
using Shape = ValueShape;

inline constexpr ValueRow kLineRows[] = {
    {ShortText(" 10"), Shape::Plain, &ValueSlots::x1, kNoBase, place("LINE x1")},
    {ShortText(" 20"), Shape::Vertical, &ValueSlots::y1, kBottom, place("LINE y1")},
    {ShortText(" 11"), Shape::Plain, &ValueSlots::x2, kNoBase, place("LINE x2")},
    {ShortText(" 21"), Shape::Vertical, &ValueSlots::y2, kBottom, place("LINE y2")},
};
inline constexpr ValueRow kCircleRows[] = {
    {ShortText(" 10"), Shape::Plain, &ValueSlots::x1, kNoBase, place("CIRCLE x")},
    {ShortText(" 20"), Shape::Vertical, &ValueSlots::y1, kBottom, place("CIRCLE y")},
    {ShortText(" 40"), Shape::Plain, &ValueSlots::radius, kNoBase, place("CIRCLE radius")},
};
inline constexpr ValueRow kArcRows[] = {
    {ShortText(" 10"), Shape::Plain, &ValueSlots::x1, kNoBase, place("ARC x")},
    {ShortText(" 20"), Shape::Vertical, &ValueSlots::y1, kBottom, place("ARC y")},
    {ShortText(" 40"), Shape::Plain, &ValueSlots::radius, kNoBase, place("ARC radius")},
    {ShortText(" 50"), Shape::Plain, &ValueSlots::startAngle, kNoBase, place("ARC start angle")},
    {ShortText(" 51"), Shape::Plain, &ValueSlots::endAngle, kNoBase, place("ARC end angle")},
};
inline constexpr ValueRow kTextRows[] = {
    {ShortText(" 10"), Shape::Plain, &ValueSlots::x1, kNoBase, place("TEXT x")},
    {ShortText(" 20"), Shape::Vertical, &ValueSlots::y1, kBaseline, place("TEXT y")},
    {ShortText("  1"), Shape::Text, nullptr, kNoBase, place("TEXT text")},
};
inline constexpr ValueRow kSolidRows[] = {
    {ShortText(" 10"), Shape::Plain, &ValueSlots::x1, kNoBase, place("SOLID x1")},
    {ShortText(" 20"), Shape::Vertical, &ValueSlots::y1, kBottom, place("SOLID y1")},
    {ShortText(" 11"), Shape::Plain, &ValueSlots::x2, kNoBase, place("SOLID x2")},
    {ShortText(" 21"), Shape::Vertical, &ValueSlots::y2, kBottom, place("SOLID y2")},
    {ShortText(" 12"), Shape::Plain, &ValueSlots::x3, kNoBase, place("SOLID x3")},
    {ShortText(" 22"), Shape::Vertical, &ValueSlots::y3, kBottom, place("SOLID y3")},
};
// A POINT's position goes into the slots of a LINE's second end.
inline constexpr ValueRow kPointRows[] = {
    {ShortText(" 10"), Shape::Plain, &ValueSlots::x2, kNoBase, place("POINT x")},
    {ShortText(" 20"), Shape::Vertical, &ValueSlots::y2, kBottom, place("POINT y")},
};

}  // namespace detail

// The six kinds' readings, in the order of EntityKind from Line to Point.
inline constexpr std::array<KindReading, 6> kKindReadings{{
    {place("LINE code"), detail::kLineRows, StatementShape::Line},
    {place("CIRCLE code"), detail::kCircleRows, StatementShape::Circle},
    {place("ARC code"), detail::kArcRows, StatementShape::Arc},
    {place("TEXT code"), detail::kTextRows, StatementShape::Text},
    {place("SOLID code"), detail::kSolidRows, StatementShape::Solid},
    {place("POINT code"), detail::kPointRows, StatementShape::Point},
}};

// The reading of one of the six converted kinds (not None or End).
constexpr const KindReading& readingOf(EntityKind kind) {
  return kKindReadings[static_cast<std::size_t>(kind) - static_cast<std::size_t>(EntityKind::Line)];
}

static_assert(readingOf(EntityKind::Line).statement == StatementShape::Line &&
              readingOf(EntityKind::Point).statement == StatementShape::Point);

}  // namespace quilmar
