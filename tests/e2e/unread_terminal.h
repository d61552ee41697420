#pragma once

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace quilmar::e2e {

// The built quilmar on a pseudo-terminal of 80 x 25 that the test reads only when it says so:
// until then the terminal takes no more than its buffer holds and the program's writes wait.
// The program is the foreground job of a session of its own, under a session leader that waits
// for it (so a stop stops it), on a descriptor left non-blocking; `typedAhead` waits in the
// terminal's input when it starts.
class UnreadTerminal {
 public:
  UnreadTerminal(const std::filesystem::path& folder, const std::string& typedAhead);
  ~UnreadTerminal();
  UnreadTerminal(const UnreadTerminal&) = delete;
  UnreadTerminal& operator=(const UnreadTerminal&) = delete;

  int programPid() const { return program_; }
  // The terminal's modes now, and as they were before the program started.
  std::string modes() const;
  const std::string& modesBefore() const { return modesBefore_; }
  // Keys typed now.
  void type(const std::string& keys);
  // The terminal's output stopped (as by XOFF) or going on again.
  bool stopOutput(bool stopped);
  // Reads everything the terminal has been sent, until nothing more came for `quiet`.
  std::string drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
  // Polls the program's state letter (/proc: 'S' sleeping, 'T' stopped); false after `timeout`.
  bool waitForState(char state, std::chrono::milliseconds timeout);
  // The program's wait status once it ended; nothing when it had not within `timeout`.
  std::optional<int> waitForEnd(std::chrono::milliseconds timeout);

 private:
  int master_ = -1;
  int slave_ = -1;  // kept to read the modes
  int leader_ = -1;
  int program_ = -1;
  int statusPipe_ = -1;
  std::string modesBefore_;
};

}  // namespace quilmar::e2e
