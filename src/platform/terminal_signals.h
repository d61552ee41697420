#pragma once

#include <termios.h>

namespace quilmar::platform {

// The terminal between the program and its user, and the one way it is handed back.
//
// From install() on the terminal is the program's (raw). The hand-back (what waits in the
// output batch, the scrolling region reset, the cursor visible in its usual shape, the saved
// modes) runs with every handled signal blocked, and moves the terminal on to one of two
// states: handed back by a stop, which a continue takes back (raw mode, scrolling region, cursor
// hidden; the redraw is the program's: takeResumed), or handed back for good, which nothing
// takes back. The program's own end hands it back with the cursor where the program says; a
// signal that would end the program, and the stop, hand it back with the function-key row
// blank and the cursor at the start of a fresh row below everything shown, and then the
// signal takes its default action. A stop first scrolls everything shown into the
// scrollback, the cursor then at the top of a blank text area. The signals: SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE and the faults SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT (one that the program's parent ignores stays ignored), SIGTSTP and SIGCONT.
//
// Every write of the hand-back waits at most kStallMs for the terminal to take its next byte:
// the modes are given back even when the terminal takes no more output. One terminal at a time.
class TerminalSignals {
 public:
  static constexpr int kStallMs = 250;

  // `control` carries the modes (-1 when none could be read: then only the sequences are
  // handed back), the output is TerminalOutput's, `rows` the terminal's height.
  static void install(int control, const termios& saved, const termios& raw, int rows);
  // Raw mode could not be set after all: the modes are the user's already.
  static void forgetModes() noexcept;
  // Hands the terminal back for good with the cursor at (row, column), then leaves the
  // signals as they were.
  static void handBack(int row, int column) noexcept;
  // Where a fresh row starts below what is shown: a signal leaves the cursor there.
  static void setFreshRow(int row) noexcept;
  // True once after the program was continued while it had the terminal.
  static bool takeResumed() noexcept;
  static bool resumed() noexcept;
  // How many rows from the top of the text area the last stop sent into the scrollback.
  static int rowsSentToScrollback() noexcept;
  // True once after the window changed size (SIGWINCH) while the program had the terminal;
  // windowChanged() looks without taking.
  static bool takeWindowChanged() noexcept;
  static bool windowChanged() noexcept;
  // The terminal's new height, for the hand-back.
  static void setRows(int rows) noexcept;
};

}  // namespace quilmar::platform
