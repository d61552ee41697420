#pragma once

#include <string_view>

#include "conversion/places.h"
#include "conversion/service_calls.h"

namespace quilmar {

// Channel 2, where the generated program goes.
inline constexpr int kProgramChannel = 2;

// The two ways a line reaches the generated program.
class ProgramWriter {
 public:
  explicit ProgramWriter(ServiceCalls& calls) : calls_(calls) {}

  // A drawing statement: into the program, then shown on the console, once each, in that order.
  void emit(std::string_view statement) {
    calls_.writeLine(kProgramChannel, statement, place("statement write"));
    calls_.showLine(PrintableText{statement}, place("statement echo"));
  }
  // The same for a statement in room of its own, which each output takes with one copy.
  void emit(StatementLine statement) {
    calls_.writeLine(kProgramChannel, statement, place("statement write"));
    calls_.showLine(statement, place("statement echo"));
  }
  // A line of the fixed frame: into the program only.
  void writeFrame(std::string_view text) {
    calls_.writeLine(kProgramChannel, text, place("frame line write"));
  }

 private:
  ServiceCalls& calls_;
};

}  // namespace quilmar
