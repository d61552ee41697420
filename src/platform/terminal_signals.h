#pragma once

#include <termios.h>

namespace quilmar::platform {

// While the terminal is in the program's raw mode, a signal that would end the program hands
// it back first (what is waiting in the output batch, the scrolling region reset, the
// function-key row blanked, the cursor visible at the start of a fresh row, the saved modes)
// and then ends it by its default action. The signals: SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE and the faults SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT; one that the program's parent ignores stays ignored. SIGTSTP hands
// the terminal back in the same way and stops; SIGCONT takes it again (raw mode, scrolling
// region, cursor hidden) and leaves the redraw to the program (takeResumed). One terminal at
// a time.
class TerminalSignals {
 public:
  // From raw mode on: `control` carries the modes, `output` the sequences, `rows` is the
  // terminal's height.
  static void install(int control, int output, const termios& saved, const termios& raw,
                      int rows);
  // The terminal was given back by the program itself; the signals are as they were.
  static void uninstall() noexcept;
  // Where a fresh row starts below what is shown: a signal leaves the cursor there.
  static void setFreshRow(int row) noexcept;
  // True once after the program was continued while it had the terminal.
  static bool takeResumed() noexcept;
  // Async-signal-safe: hands the terminal back, once, unless the program already did.
  static void handBack() noexcept;
};

}  // namespace quilmar::platform
