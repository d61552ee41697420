#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "conversion/coordinate_mapper.h"
#include "conversion/entity_kind.h"
#include "conversion/entity_readings.h"
#include "conversion/number_statement.h"
#include "conversion/program_writer.h"
#include "conversion/service_calls.h"
#include "conversion/value_slots.h"

namespace quilmar {

// Channel 1, where the drawing is read.
inline constexpr int kDrawingChannel = 1;

// Turns one entity of the drawing into its drawing statements, as its reading in kKindReadings
// says. The reader starts just after the line naming the entity and reads code and value lines
// until its completing code: it does not stop at code 0 or at the next entity's name, and lines
// it does not want are dropped.
class EntityReader {
 public:
  EntityReader(ServiceCalls& calls, ProgramWriter& writer, const CoordinateMapper& mapper,
               ValueSlots& slots)
      : calls_(calls), writer_(writer), mapper_(mapper), slots_(slots) {}

  // One of the six converted kinds (not None or End).
  void read(EntityKind kind);

 private:
  // A line is a view of the drawing's block, valid until the next line is read; a code and a
  // value each have a buffer of their own for a line that has to be put together, reused for
  // the whole run.
  // Each kind a function of its own, apart from the loop between entities.
  template <EntityKind kKind>
  [[gnu::noinline]] void readKind();
  void emit(StatementShape shape);
  void emitLine(const NumberSlot& xa, const NumberSlot& ya, const NumberSlot& xb,
                const NumberSlot& yb);
  void emitSolid();
  // Statements are plain concatenations: of number texts and pieces in a NumberStatement, and a
  // TEXT's, whose literal has any length, in one reused buffer.
  template <typename... Pieces>
  void emitNumbers(const Pieces&... pieces) {
    NumberStatement statement(pieces...);
    writer_.emit(statement.line());
  }
  void emitJoined(std::initializer_list<std::string_view> pieces);

  ServiceCalls& calls_;
  ProgramWriter& writer_;
  const CoordinateMapper& mapper_;
  ValueSlots& slots_;
  std::string code_;
  std::string value_;
  std::string statement_;
};

}  // namespace quilmar
