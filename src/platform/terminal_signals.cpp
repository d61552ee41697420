#include "platform/terminal_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "platform/decimal_text.h"
#include "platform/hand_back_signals.h"
#include "platform/retry_on_interrupt.h"
#include "platform/terminal_output.h"

namespace quilmar::platform {

namespace {

enum class TerminalState { Unused, Raw, HandedBackByStop, HandedBackForGood };

constexpr int kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
// A fault on an exhausted stack still finds room to hand the terminal back.
constexpr std::size_t kAlternateStackBytes = 64 * 1024;
// The user's modes are given back even past a passing failure.
constexpr int kModeAttempts = 3;

// What the handlers need, all set before the handlers are. Changed only with the handled
// signals blocked.
std::atomic<TerminalState> gState{TerminalState::Unused};
std::atomic<bool> gResumed{false};
std::atomic<int> gFreshRow{1};
std::atomic<int> gRowsInScrollback{0};
std::atomic<bool> gWindowChanged{false};
int gControl = -1;
std::atomic<int> gRows{25};
termios gSaved{};
termios gRawModes{};
struct sigaction gPrevious[kEndingCount];
bool gHandled[kEndingCount] = {};
struct sigaction gPreviousStop {};
struct sigaction gPreviousContinue {};
struct sigaction gPreviousWindowChange {};
bool gInstalled = false;
bool gExitHandlerSet = false;
alignas(16) char gAlternateStack[kAlternateStackBytes];
const sigset_t gHandBackSignals = handBackSignals();

// Async-signal-safe text building.
struct Sequence {
  char bytes[64];
  int size = 0;
  void add(std::string_view text) {
    for (char c : text) {
      if (size == static_cast<int>(sizeof bytes)) return;
      bytes[size++] = c;
    }
  }
  void add(int number) { add(DecimalText(number).view()); }
  bool write() const {
    return TerminalOutput::writeFromSignal(
        std::string_view(bytes, static_cast<std::size_t>(size)), TerminalSignals::kStallMs);
  }
};

bool setModes(const termios& modes) {
  for (int attempt = 0; attempt < kModeAttempts; ++attempt) {
    if (retryOnInterrupt([&] { return ::tcsetattr(gControl, TCSANOW, &modes); }) == 0) {
      return true;
    }
  }
  return false;
}


// The one hand-back. `row` 0: at the start of the fresh row, the function-key row blanked.
void handBackNow(TerminalState next, int row, int column) noexcept {
  const HandBackSignalsHeld held;
  if (gState != TerminalState::Raw) return;
  gState = next;
  gRowsInScrollback = 0;
  // A terminal that took nothing of the batch in time takes no more; the modes still go back.
  bool taking = TerminalOutput::writePendingFromSignal(TerminalSignals::kStallMs);
  if (next == TerminalState::HandedBackByStop && taking) {
    // Everything shown goes into the scrollback in order, so that what the shell says
    // meanwhile pushes none of it there out of turn; the redraw on the continue leaves those
    // rows out of the scrollback (rowsSentToScrollback).
    const int shown = gFreshRow == gRows ? gRows - 1 : gFreshRow - 1;
    Sequence push;
    push.add("\x1b[");
    push.add(gRows - 1);
    push.add(";1H");
    taking = push.write();
    for (int left = shown; left > 0 && taking;) {
      Sequence scrolls;
      for (; left > 0 && scrolls.size + 2 <= static_cast<int>(sizeof scrolls.bytes); --left) {
        scrolls.add("\x1b" "D");
      }
      taking = scrolls.write();
    }
    if (taking) {
      gRowsInScrollback = shown;
      gFreshRow = 1;
    }
  }
  Sequence reset;
  reset.add("\x1b[r");  // also homes the cursor
  if (row == 0) {
    reset.add("\x1b[");
    reset.add(gRows);
    reset.add(";1H\x1b[2K");
    row = gFreshRow;
    column = 1;
  }
  reset.add("\x1b[");
  reset.add(row);
  reset.add(";");
  reset.add(column);
  reset.add("H\x1b[0 q\x1b[?25h");
  if (taking) reset.write();
  if (gControl >= 0) setModes(gSaved);
}

void takeAgain() noexcept {
  const HandBackSignalsHeld held;
  if (gState != TerminalState::HandedBackByStop) return;
  if (gControl >= 0) setModes(gRawModes);
  Sequence region;
  region.add("\x1b[1;");
  region.add(gRows - 1);
  region.add("r\x1b[?25l");
  region.write();
  gState = TerminalState::Raw;
  TerminalOutput::releaseFromSignal();
  gResumed = true;
}

void setAction(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = gHandBackSignals;
  ::sigaction(signal, &action, previous);
}

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  handBackNow(TerminalState::HandedBackForGood, 0, 0);
  // Delivered with its default action once this handler returns, before a faulting
  // instruction could run again.
  setAction(signal, SIG_DFL, 0, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void onStop(int) {
  const int savedErrno = errno;
  handBackNow(TerminalState::HandedBackByStop, 0, 0);
  setAction(SIGTSTP, SIG_DFL, 0, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here; SIGCONT goes on from here
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  setAction(SIGTSTP, onStop, SA_RESTART, nullptr);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  takeAgain();
  errno = savedErrno;
}

void onWindowChange(int) { gWindowChanged = true; }

void onExit() { handBackNow(TerminalState::HandedBackForGood, 0, 0); }

void uninstall() noexcept {
  if (!gInstalled) return;
  gInstalled = false;
  for (int i = 0; i < kEndingCount; ++i) {
    if (gHandled[i]) ::sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
  }
  ::sigaction(SIGTSTP, &gPreviousStop, nullptr);
  ::sigaction(SIGCONT, &gPreviousContinue, nullptr);
  ::sigaction(SIGWINCH, &gPreviousWindowChange, nullptr);
}

}  // namespace

void TerminalSignals::install(int control, const termios& saved, const termios& raw, int rows) {
  const HandBackSignalsHeld held;
  gControl = control;
  gSaved = saved;
  gRawModes = raw;
  gRows = rows;
  gFreshRow = 1;
  gResumed = false;
  gState = TerminalState::Raw;
  TerminalOutput::releaseFromSignal();
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t alternate{};
    alternate.ss_sp = gAlternateStack;
    alternate.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&alternate, nullptr);
  }
  for (int i = 0; i < kEndingCount; ++i) {
    struct sigaction previous {};
    gHandled[i] =
        ::sigaction(kEndingSignals[i], nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN;
    if (!gHandled[i]) continue;
    setAction(kEndingSignals[i], onEndingSignal, SA_ONSTACK, &gPrevious[i]);
  }
  setAction(SIGTSTP, onStop, SA_RESTART, &gPreviousStop);
  setAction(SIGCONT, onContinue, SA_RESTART, &gPreviousContinue);
  setAction(SIGWINCH, onWindowChange, SA_RESTART, &gPreviousWindowChange);
  gWindowChanged = false;
  gInstalled = true;
  if (!gExitHandlerSet) {
    gExitHandlerSet = true;
    std::atexit(onExit);
  }
}

void TerminalSignals::forgetModes() noexcept {
  const HandBackSignalsHeld held;
  gControl = -1;
}

void TerminalSignals::handBack(int row, int column) noexcept {
  handBackNow(TerminalState::HandedBackForGood, row, column);
  const HandBackSignalsHeld held;
  uninstall();
}

// The program asks these at every output: a plain load first, since an exchange or a
// sequentially consistent store stalls the processor until its earlier stores are out.
void TerminalSignals::setFreshRow(int row) noexcept {
  if (gFreshRow.load(std::memory_order_relaxed) != row) {
    gFreshRow.store(row, std::memory_order_release);
  }
}

bool TerminalSignals::takeResumed() noexcept {
  return gResumed.load(std::memory_order_relaxed) && gResumed.exchange(false);
}

bool TerminalSignals::resumed() noexcept { return gResumed; }

int TerminalSignals::rowsSentToScrollback() noexcept { return gRowsInScrollback; }

bool TerminalSignals::takeWindowChanged() noexcept {
  return gWindowChanged.load(std::memory_order_relaxed) && gWindowChanged.exchange(false);
}

bool TerminalSignals::windowChanged() noexcept { return gWindowChanged; }

void TerminalSignals::setRows(int rows) noexcept {
  const HandBackSignalsHeld held;
  gRows = rows;
  gFreshRow = std::min(gFreshRow.load(), rows);
}

}  // namespace quilmar::platform
