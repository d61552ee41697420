#include "conversion/entity_reader.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "conversion/pascal_literal.h"

namespace quilmar {

void EntityReader::read(EntityKind kind) {
  switch (kind) {
    case EntityKind::Line:
      return readKind<EntityKind::Line>();
    case EntityKind::Circle:
      return readKind<EntityKind::Circle>();
    case EntityKind::Arc:
      return readKind<EntityKind::Arc>();
    case EntityKind::Text:
      return readKind<EntityKind::Text>();
    case EntityKind::Solid:
      return readKind<EntityKind::Solid>();
    case EntityKind::Point:
      return readKind<EntityKind::Point>();
    case EntityKind::None:
    case EntityKind::End:
      return;
  }
}

// One loop per kind, its rows unrolled, so that each row's code, slot and shape are constants
// there, as they would be in a reader written out by hand.
template <EntityKind kKind>
void EntityReader::readKind() {
  static constexpr const KindReading& reading = readingOf(kKind);
  constexpr std::size_t kRows = reading.rows.size();
  // A kind's codes are all of one length, so a code line's key takes that many bytes.
  constexpr std::size_t kCodeSize = reading.rows[0].code.size();
  static_assert(std::ranges::all_of(reading.rows, [](const ValueRow& row) {
    return row.code.size() == kCodeSize;
  }));
  const TextFile::LineSource drawing = calls_.lineSource(kDrawingChannel);
  const auto take = [this, drawing](const ValueRow& row) __attribute__((always_inline)) {
    const PaddedLine value = calls_.readLine(drawing, value_, row.read);
    switch (row.shape) {
      case ValueShape::Plain:
        mapper_.plainValue(value, slots_.*row.slot);
        return;
      case ValueShape::Vertical:
        mapper_.verticalValue(value, row.base, slots_.*row.slot);
        return;
      case ValueShape::Text:
        slots_.text = value.text();
        return;
    }
  };
  // The bits in which the rows' keys differ: a key that differs from the first row's in any
  // other bit is none of them, which one test says for most lines.
  constexpr std::uint64_t kFirstKey = reading.rows[0].code.keyOfLength();
  constexpr std::uint64_t kRowBits = [] {
    std::uint64_t bits = 0;
    for (const ValueRow& row : reading.rows) bits |= row.code.keyOfLength() ^ kFirstKey;
    return bits;
  }();
  const auto mayBeARow = [](PaddedLine line) __attribute__((always_inline)) {
    return ((ShortText::keyOfLength<kCodeSize>(line) ^ kFirstKey) & ~kRowBits) == 0;
  };
  for (;;) {
    // One key for the code line, compared with each row's as a number; at most one matches.
    const std::uint64_t code = ShortText::keyOfLength<kCodeSize>(
        calls_.readLineUntil(drawing, code_, reading.codeRead, mayBeARow));
    bool completed = false;
    const auto tryRow = [&](const ValueRow& row, bool completing) __attribute__((always_inline)) {
      if (code != row.code.keyOfLength()) return false;
      take(row);
      completed = completing;
      return true;
    };
    [&]<std::size_t... kRow>(std::index_sequence<kRow...>) __attribute__((always_inline)) {
      static_cast<void>((tryRow(reading.rows[kRow], kRow + 1 == kRows) || ...));
    }(std::make_index_sequence<kRows>{});
    if (completed) break;
  }
  emit(reading.statement);
}

void EntityReader::emit(StatementShape shape) {
  const ValueSlots& s = slots_;
  switch (shape) {
    case StatementShape::Line:
      emitLine(s.x1, s.y1, s.x2, s.y2);
      return;
    case StatementShape::Circle:
      emitNumbers("  circle(", s.x1.text, ",", s.y1.text, ",", s.radius.text, " );");
      return;
    case StatementShape::Arc:
      // Centre, start angle, end angle, radius: the radius comes first in the drawing, last here.
      emitNumbers("  arc(", s.x1.text, ",", s.y1.text, ",", s.startAngle.text, ",",
                  s.endAngle.text, ",", s.radius.text, ");");
      return;
    case StatementShape::Text:
      emitJoined({"  OutTextXY(", s.x1.text, ",", s.y1.text, ",", pascalLiteral(s.text), ");"});
      return;
    case StatementShape::Solid:
      emitSolid();
      return;
    case StatementShape::Point:
      emitNumbers("  PutPixel(", s.x2.text, ",", s.y2.text, ", 15 );");
      return;
  }
}

// The blank before each number comes from its text.
void EntityReader::emitJoined(std::initializer_list<std::string_view> pieces) {
  statement_.clear();
  for (auto piece : pieces) statement_ += piece;
  writer_.emit(statement_);
}

void EntityReader::emitLine(const NumberSlot& xa, const NumberSlot& ya, const NumberSlot& xb,
                            const NumberSlot& yb) {
  emitNumbers("  line(", xa.text, ",", ya.text, ",", xb.text, ",", yb.text, " );");
}

void EntityReader::emitSolid() {
  const ValueSlots& s = slots_;
  // The outline is the triangle of the first three corners; the fourth is never read.
  emitLine(s.x1, s.y1, s.x2, s.y2);
  emitLine(s.x2, s.y2, s.x3, s.y3);
  emitLine(s.x3, s.y3, s.x1, s.y1);
  // Seeded at the centroid, which lies inside the triangle; three corners on one line enclose
  // nothing, and a fill there would flood the screen around them.
  if (CoordinateMapper::collinear(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3)) return;
  const NumberSlot fillX = mapper_.fillValue(s.x1.whole, s.x2.whole, s.x3.whole);
  const NumberSlot fillY = mapper_.fillValue(s.y1.whole, s.y2.whole, s.y3.whole);
  emitNumbers("  FloodFill(", fillX.text, ",", fillY.text, ",15 );");
}

}  // namespace quilmar
