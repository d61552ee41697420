#pragma once

#include <cstddef>
#include <string_view>

namespace quilmar::platform {

// The bytes on their way to the terminal. They go out when about 16 KiB are collected, on
// flush(), and within about 30 ms of a flushSoon() (a timer signal writes them, also while the
// program is busy elsewhere), so that a user watching is never far behind. One of them is
// active at a time; a terminating signal writes what it holds before the terminal is handed
// back (writePendingFromSignal).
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

  // Async-signal-safe: the bytes held by the active output, unless a write of them is under
  // way, or (unless `evenWhileBusy`) the program is adding to them.
  static void writePendingFromSignal(bool evenWhileBusy) noexcept;

 private:
  int fd_;
};

}  // namespace quilmar::platform
