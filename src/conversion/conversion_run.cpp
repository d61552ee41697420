#include "conversion/conversion_run.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/coordinate_mapper.h"
#include "conversion/entity_reader.h"
#include "conversion/places.h"
#include "conversion/program_frame.h"
#include "conversion/program_name.h"
#include "conversion/program_writer.h"
#include "conversion/value_slots.h"

namespace quilmar {

static_assert(std::bit_cast<std::uint32_t>(ConversionRun::kVerticalScale) == 0x3F57CED9u);

void ConversionRun::run() {
  // The screen and the drawing listing; no drawing here ends the run before the prompt.
  calls_.clearScreen(place("screen clearing"));
  calls_.listFiles("*.DXF", place("drawing listing"));

  // The scale is fixed before the prompt; the slots live for the whole run.
  const CoordinateMapper mapper(kVerticalScale);
  ValueSlots slots;
  calls_.showLine("", place("prompt line"));
  calls_.showText("FILE WITHOUT EXTENSION : ", place("prompt"));
  const std::string name = calls_.readItem("", place("name input"));

  // The drawing first: when it cannot be opened, the program file is neither made nor cut.
  calls_.open(name + ".DXF", kDrawingChannel, FileMode::Read, place("drawing opening"));
  calls_.open(name + ".PAS", kProgramChannel, FileMode::Write, place("program opening"));

  // The program's header, its line naming the program first.
  ProgramWriter writer(calls_);
  writer.writeFrame("program " + programIdentifier(name) + ";");
  for (auto line : kHeaderAfterProgramLine) writer.writeFrame(line);

  // The search for the entities section: every line is compared, whatever code precedes it.
  // Lines are views of the drawing's block (or of one reused buffer) and compare lengths first.
  std::string linePieces;
  const TextFile::LineSource drawing = calls_.lineSource(kDrawingChannel);
  bool inEntities = false;
  while (!calls_.atEnd(kDrawingChannel, place("header end test"))) {
    if (calls_.readLine(drawing, linePieces, place("header line read")).text() == "ENTITIES") {
      inEntities = true;
      break;
    }
  }

  // The entities, each by its reader. No end test: a drawing cut off before "EOF" fails.
  EntityReader reader(calls_, writer, mapper, slots);
  while (inEntities) {
    // The lines between entities name nothing: read in a loop of their own, with no call in it.
    EntityKind named = EntityKind::None;
    calls_.readLineUntil(drawing, linePieces, place("entity name read"),
                         [&named](PaddedLine line) __attribute__((always_inline)) {
                           named = entityKindOf(line);
                           return named != EntityKind::None;
                         });
    if (named == EntityKind::End) break;
    reader.read(named);
  }

  // The trailer, the files closed in reverse order, and the closing lines.
  for (auto line : kTrailer) writer.writeFrame(line);
  calls_.close(kProgramChannel, place("program closing"));
  calls_.close(kDrawingChannel, place("drawing closing"));
  calls_.showLine(" ", place("closing blank line"));
  calls_.showLine("THE END", place("closing words"));
}

}  // namespace quilmar
