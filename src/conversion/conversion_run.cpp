#include "conversion/conversion_run.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/coordinate_mapper.h"
#include "conversion/entity_reader.h"
#include "conversion/program_frame.h"
#include "conversion/program_name.h"
#include "conversion/program_writer.h"
#include "conversion/value_slots.h"

namespace quilmar {

static_assert(std::bit_cast<std::uint32_t>(ConversionRun::kVerticalScale) == 0x3F57CED9u);

void ConversionRun::run() {
  // The screen and the drawing listing; no drawing here ends the run before the prompt.
  calls_.clearScreen();
  calls_.listFiles("*.DXF");

  // The scale is fixed before the prompt; the slots live for the whole run.
  const CoordinateMapper mapper(kVerticalScale);
  ValueSlots slots;
  calls_.showLine("");
  calls_.showText("FILE WITHOUT EXTENSION : ");
  const std::string name = calls_.readItem("");

  // The drawing first: when it cannot be opened, the program file is neither made nor cut.
  calls_.open(name + ".DXF", kDrawingChannel, FileMode::Read);
  calls_.open(name + ".PAS", kProgramChannel, FileMode::Write);

  // The program's header, its line naming the program first.
  ProgramWriter writer(calls_);
  writer.writeFrame("program " + programIdentifier(name) + ";");
  for (auto line : kHeaderAfterProgramLine) writer.writeFrame(line);

  // The search for the entities section: every line is compared, whatever code precedes it.
  // Lines are views of the drawing's block (or of one reused buffer) and compare lengths first.
  std::string linePieces;
  bool inEntities = false;
  while (!calls_.atEnd(kDrawingChannel)) {
    if (calls_.readLine(kDrawingChannel, linePieces) == "ENTITIES") {
      inEntities = true;
      break;
    }
  }

  // The entities, each by its reader. No end test: a drawing cut off before "EOF" fails.
  EntityReader reader(calls_, writer, mapper, slots);
  while (inEntities) {
    const std::string_view kind = calls_.readLine(kDrawingChannel, linePieces);
    if (kind == "LINE") {
      reader.readLineEntity();
    } else if (kind == "CIRCLE") {
      reader.readCircleEntity();
    } else if (kind == "ARC") {
      reader.readArcEntity();
    } else if (kind == "TEXT") {
      reader.readTextEntity();
    } else if (kind == "SOLID") {
      reader.readSolidEntity();
    } else if (kind == "POINT") {
      reader.readPointEntity();
    } else if (kind == "EOF") {
      break;
    }
  }

  // The trailer, the files closed in reverse order, and the closing lines.
  for (auto line : kTrailer) writer.writeFrame(line);
  calls_.close(kProgramChannel);
  calls_.close(kDrawingChannel);
  calls_.showLine(" ");
  calls_.showLine("THE END");
}

}  // namespace quilmar
