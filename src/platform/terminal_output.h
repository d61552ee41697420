#pragma once

#include <cstddef>
#include <string_view>

namespace quilmar::platform {

// The bytes on their way to the terminal. They go out when about 16 KiB are collected, on
// flush(), and no later than about 30 ms after the previous write once flushSoon() asked for
// them: the time is looked at where the program already is (flushSoon, every few appends,
// before each block it reads from a pipe or FIFO), so a user watching is never far behind and
// no timer interrupts the program. One of them is active at a time.
//
// The terminal is written through a descriptor of its own where one can be opened,
// non-blocking, with the handed-back signals blocked around each write and the count of bytes
// taken kept: a signal that hands the terminal back writes exactly the rest of the batch
// (writePendingFromSignal), whatever the program was doing.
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
  void flush();
  void flushSoon();

  // The program is about to read a block from `fd`, which may take long (a pipe, a FIFO):
  // what waits goes out first unless the block comes at once.
  static void beforeBlockRead(int fd) noexcept;

  // Async-signal-safe, with the handed-back signals blocked: writes the rest of the active
  // output's batch, waiting at most `stallMs` for the terminal to take each next byte. False
  // when the terminal took no more in that time (the rest is then given up).
  static bool writePendingFromSignal(int stallMs) noexcept;
  // Async-signal-safe: writes `bytes` to the active output's terminal in the same way.
  static bool writeFromSignal(std::string_view bytes, int stallMs) noexcept;
};

}  // namespace quilmar::platform
