// The statement echo: one showLine per drawing statement, on a terminal and redirected.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/posix_file_system.h"
#include "platform/posix_terminal.h"
#include "platform/standard_streams.h"
#include "services/screen_console.h"

namespace {

// Streams that keep the cost of real output out of the timing: a read finds no byte, and written
// bytes are only shown to DoNotOptimize, so the compiler cannot drop the work that built them.
class DiscardStreams final : public quilmar::platform::StandardStreams {
 public:
  explicit DiscardStreams(bool outputIsTerminal) : outputIsTerminal_(outputIsTerminal) {}
  bool inputIsTerminal() const override { return false; }
  bool outputIsTerminal() const override { return outputIsTerminal_; }
  std::optional<unsigned char> readByte() override { return std::nullopt; }
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }

 private:
  bool outputIsTerminal_;
};

const std::string kStatement = "  line( 10, 183, 110, 115 );";

// Every line scrolls the text area: model, mirror and VT sequences, one write per line.
void BM_ShowLineOnTerminal(benchmark::State& state) {
  const int devNull = ::open("/dev/null", O_WRONLY);
  quilmar::platform::PosixFileSystem files;
  DiscardStreams streams(true);
  auto terminal = quilmar::platform::PosixTerminal::onDescriptor(devNull);
  {
    // The console gets a bare pointer to the terminal, so this inner block ends the console before
    // terminal.reset() runs.
    quilmar::ScreenConsole console(files, streams, terminal.get());
    // Done ahead of the loop, so that clearing is not part of the measured time.
    console.clearScreen();
    for (auto _ : state) console.showLine(kStatement);
  }
  // Released while devNull is still open, because the terminal was built on that descriptor.
  terminal.reset();
  ::close(devNull);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowLineOnTerminal);

void BM_ShowLineRedirected(benchmark::State& state) {
  quilmar::platform::PosixFileSystem files;
  DiscardStreams streams(false);
  quilmar::ScreenConsole console(files, streams, nullptr);
  for (auto _ : state) console.showLine(kStatement);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowLineRedirected);

}  // namespace
