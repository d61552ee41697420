// quilmar-prep in-process on arbitrary bytes, then the converter on what it wrote. Whatever the
// bytes: either an error report that says where (a line or a byte offset), or a drawing that
// the converter reads to "THE END", with every drawing statement shown. Output bounded by a
// small entity limit, so that block arrays stay within the fuzzer's memory.
//
// Input: an options byte (bit 0 --fit, bit 1 --no-explode), then the drawing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "prep/explode.h"
#include "prep/preparation.h"
#include "support/in_process_run.h"

namespace quilmar::fuzz {
namespace {

constexpr std::size_t kMostShapesHere = 20000;
constexpr std::uint8_t kFit = 1;
constexpr std::uint8_t kNoExplode = 2;

void check(const std::uint8_t* data, std::size_t size) {
  InputBytes input(data, size);
  const std::uint8_t flags = input.take();
  prep::PrepOptions options;
  options.fit = (flags & kFit) != 0;
  options.explode = (flags & kNoExplode) == 0;
  options.mostShapes = kMostShapesHere;
  const std::string bytes = input.rest();
  prep::Prepared prepared;
  try {
    prepared = prep::prepare(bytes, options);
  } catch (const prep::ReadFailure& failure) {
    const std::string message = failure.what();
    require(message.starts_with("line ") || message.starts_with("byte "),
            "a read failure names its line or byte", message);
    return;
  } catch (const prep::TooManyShapes&) {
    return;
  }
  require(prepared.report.totalWritten <= kMostShapesHere, "the entity bound holds");

  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF", prepared.drawing);
  require(run.run() == 0, "the converter exits with 0");
  const std::string& output = run.output();
  require(output.size() >= 12 && output.compare(output.size() - 12, 12, " \r\nTHE END\r\n") == 0,
          "the converter reads the prepared drawing to THE END", output.substr(output.size() > 400 ? output.size() - 400 : 0));
  // A SOLID gives three lines and a fill, which the converter leaves out for a flat triangle.
  const auto found = prepared.report.written.find("SOLID");
  const std::size_t solids = found == prepared.report.written.end() ? 0 : found->second;
  const std::size_t fewest = prepared.report.totalWritten + 2 * solids;
  const std::size_t shown = run.statements().size();
  require(shown >= fewest && shown <= fewest + solids, "one statement per entity written");
}

}  // namespace
}  // namespace quilmar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quilmar::fuzz::check(data, size);
  return 0;
}
