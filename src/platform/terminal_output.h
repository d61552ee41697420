#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quilmar::platform {

class TerminalWriter;

// Called on the program's thread right after it started a thread that works for its output:
// the program takes a table of descriptors of its own (the helper keeps the one they shared),
// so that the program's reads and writes cost what they cost with one thread, and no one waits
// for the helper to run first. A failure leaves the table shared.
void keepDescriptorsApart() noexcept;

// The bytes on their way to the terminal. They go out when about 16 KiB are collected, on
// flush(), and no later than about 30 ms after the previous write once flushSoon() asked for
// them. One of them is active at a time.
//
// The terminal is written through a descriptor of its own where one can be opened,
// non-blocking, by a writer thread: the program hands it each batch and goes on while the
// terminal takes the bytes, running at most a few batches ahead of it; the writer also keeps
// the time bound while the program is busy or waits. The handed-back signals are blocked in
// the writer. A signal that hands the terminal back holds the writer off and writes exactly
// the rest of what was collected (writePendingFromSignal), whatever either thread was doing.
// Where there is no writer (no descriptor of its own, or no thread could be started) the
// program writes each batch itself, the time looked at where it already is (flushSoon, every
// few appends, before each block it reads from a pipe or FIFO).
class TerminalOutput {
 public:
  static constexpr std::size_t kCapacity = 16 * 1024;
  static constexpr int kLatestMs = 30;

  explicit TerminalOutput(int fd);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  void append(std::string_view bytes);
  void append(char byte) { append(std::string_view(&byte, 1)); }
  bool empty() const;
  // A writer thread writes the batches.
  bool hasWriter() const { return writer_ != nullptr; }
  // Returns once the terminal has taken everything collected.
  void flush();
  void flushSoon();
  // The terminal was handed back for good: the writer's thread ends while the program goes on
  // (it is joined when the output goes, or before the terminal is taken again), and the program
  // writes whatever comes after this itself.
  void letWriterEnd() noexcept;
  // Joins a writer let go by letWriterEnd.
  void joinEndedWriter() noexcept;

  // The program is about to read a block from `fd`, which may take long (a pipe, a FIFO):
  // what waits goes out within the time bound even if the read stalls.
  static void beforeBlockRead(int fd) noexcept;

  // Async-signal-safe, with the handed-back signals blocked: holds the writer off and writes
  // the rest of what the active output collected, waiting at most `stallMs` for the terminal
  // to take each next byte. False when the terminal took no more in that time (after a
  // continue the writer writes what it did not take). The writer stays off until
  // releaseFromSignal.
  static bool writePendingFromSignal(int stallMs) noexcept;
  // Async-signal-safe: writes `bytes` to the active output's terminal in the same way.
  static bool writeFromSignal(std::string_view bytes, int stallMs) noexcept;
  // Async-signal-safe: the terminal is the program's again; the writer may go on.
  static void releaseFromSignal() noexcept;

 private:
  void makeRoom(std::uint64_t written);

  std::unique_ptr<TerminalWriter> writer_;
  std::unique_ptr<TerminalWriter> endedWriter_;
};

}  // namespace quilmar::platform
