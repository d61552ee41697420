// The cost of one drawing value: reading its text, writing a number text, and the whole plain
// mapping (parse, narrow, floor, narrow, format). Time is per value; the argument picks it.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "dos_rules/extended.h"
#include "services/number_text.h"

namespace quilmar {
namespace {

constexpr std::string_view kTypicalValues[] = {"  110.5", "-3.25", "1234.5678"};

std::string_view picked(const benchmark::State& state) {
  return kTypicalValues[static_cast<std::size_t>(state.range(0))];
}

void BM_ParseNumber(benchmark::State& state) {
  const std::string_view text = picked(state);
  state.SetLabel(std::string(text));
  for (auto _ : state) benchmark::DoNotOptimize(parseNumber(text));
}
BENCHMARK(BM_ParseNumber)->DenseRange(0, 2);

void BM_FormatSingle(benchmark::State& state) {
  const std::string_view text = picked(state);
  state.SetLabel(std::string(text));
  const float value = toSingle(Extended::fromDouble(parseNumber(text)));
  for (auto _ : state) benchmark::DoNotOptimize(formatSingle(value));
}
BENCHMARK(BM_FormatSingle)->DenseRange(0, 2);

void BM_ParseAndFormat(benchmark::State& state) {
  const std::string_view text = picked(state);
  state.SetLabel(std::string(text));
  for (auto _ : state) {
    const float v = toSingle(Extended::fromDouble(parseNumber(text)));
    benchmark::DoNotOptimize(formatSingle(toSingle(floorWhole(Extended::fromSingle(v)))));
  }
}
BENCHMARK(BM_ParseAndFormat)->DenseRange(0, 2);

}  // namespace
}  // namespace quilmar
