// readLine over blocks of typical drawing lines: one line per iteration, as the conversion reads
// them (a view of the block, or of the caller's buffer), and as a fresh string.
#include <benchmark/benchmark.h>

#include <string>

#include "drawing_in_memory.h"
#include "services/text_file.h"

namespace quilmar {
namespace {

void BM_ReadLineView(benchmark::State& state) {
  bench::DrawingInMemory files(bench::kLineEntity);
  TextFile text(files);
  text.open("PLAN.DXF", 1, FileMode::Read);
  std::string pieces;
  for (auto _ : state) benchmark::DoNotOptimize(text.readLine(1, pieces).text());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadLineView);

void BM_ReadLineString(benchmark::State& state) {
  bench::DrawingInMemory files(bench::kLineEntity);
  TextFile text(files);
  text.open("PLAN.DXF", 1, FileMode::Read);
  for (auto _ : state) {
    std::string pieces;
    benchmark::DoNotOptimize(std::string(text.readLine(1, pieces).text()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadLineString);

}  // namespace
}  // namespace quilmar
