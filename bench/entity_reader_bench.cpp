// One LINE entity through its reader, with standard output redirected: the code and value lines
// read from the block, four values mapped and formatted, the statement written to the program
// file and shown on the redirected console.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

#include "conversion/conversion_run.h"
#include "conversion/coordinate_mapper.h"
#include "conversion/entity_reader.h"
#include "conversion/program_writer.h"
#include "conversion/service_calls.h"
#include "conversion/value_slots.h"
#include "drawing_in_memory.h"
#include "platform/standard_streams.h"
#include "services/screen_console.h"
#include "services/text_file.h"

namespace quilmar {
namespace {

class DiscardStreams final : public platform::StandardStreams {
 public:
  bool inputIsTerminal() const override { return false; }
  bool outputIsTerminal() const override { return false; }
  std::optional<unsigned char> readByte() override { return std::nullopt; }
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
};

void BM_LineEntity(benchmark::State& state) {
  bench::DrawingInMemory files(bench::kLineEntity);
  DiscardStreams streams;
  ScreenConsole console(files, streams, nullptr);
  TextFile text(files);
  text.open("PLAN.DXF", kDrawingChannel, FileMode::Read);
  text.open("PLAN.PAS", kProgramChannel, FileMode::Write);
  ServiceCalls calls(text, console);
  ProgramWriter writer(calls);
  const CoordinateMapper mapper(ConversionRun::kVerticalScale);
  ValueSlots slots;
  EntityReader reader(calls, writer, mapper, slots);
  std::string pieces;
  text.readLine(kDrawingChannel, pieces);  // "LINE"
  for (auto _ : state) {
    reader.read(EntityKind::Line);  // up to its code 21 and value
    // The rest of the entity and the next one's name, as the entity loop reads them.
    while (text.readLine(kDrawingChannel, pieces).text() != "LINE") {
    }
  }
  text.closeAll();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineEntity);

}  // namespace
}  // namespace quilmar
