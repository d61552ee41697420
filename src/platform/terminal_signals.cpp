#include "platform/terminal_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "platform/decimal_text.h"
#include "platform/retry_on_interrupt.h"
#include "platform/terminal_output.h"

namespace quilmar::platform {

namespace {

constexpr int kEnding[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
                           SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr int kEndingCount = sizeof kEnding / sizeof kEnding[0];
// A fault on an exhausted stack still finds room to hand the terminal back.
constexpr std::size_t kAlternateStackBytes = 64 * 1024;

// What the handlers need, all set before the handlers are.
volatile std::sig_atomic_t gInstalled = 0;
volatile std::sig_atomic_t gRaw = 0;  // the terminal is in the program's mode
volatile std::sig_atomic_t gResumed = 0;
volatile std::sig_atomic_t gFreshRow = 1;
int gControl = -1;
int gOutput = -1;
int gRows = 25;
termios gSaved{};
termios gRawModes{};
struct sigaction gPrevious[kEndingCount];
bool gHandled[kEndingCount] = {};
struct sigaction gPreviousStop {};
struct sigaction gPreviousContinue {};
bool gExitHandlerSet = false;
alignas(16) char gAlternateStack[kAlternateStackBytes];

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
  void writeTo(int fd) const {
    const char* next = bytes;
    std::size_t left = static_cast<std::size_t>(size);
    while (fd >= 0 && left > 0) {
      const ssize_t put = retryOnInterrupt([&] { return ::write(fd, next, left); });
      if (put <= 0) return;
      next += put;
      left -= static_cast<std::size_t>(put);
    }
  }
};

void setModes(const termios& modes) {
  if (gControl >= 0) retryOnInterrupt([&] { return ::tcsetattr(gControl, TCSANOW, &modes); });
}

// The terminal as at an end: no scrolling region (its reset homes the cursor), the
// function-key row blank, the cursor visible in its usual shape at the start of a fresh row.
void handBackNow(bool evenWhileDrawing) {
  if (!gRaw) return;
  gRaw = 0;
  TerminalOutput::writePendingFromSignal(evenWhileDrawing);
  Sequence reset;
  reset.add("\x1b[r\x1b[");
  reset.add(gRows);
  reset.add(";1H\x1b[2K\x1b[");
  reset.add(gFreshRow);
  reset.add(";1H\x1b[0 q\x1b[?25h");
  reset.writeTo(gOutput);
  setModes(gSaved);
}

void takeAgain() {
  setModes(gRawModes);
  Sequence region;
  region.add("\x1b[1;");
  region.add(gRows - 1);
  region.add("r\x1b[?25l");
  region.writeTo(gOutput);
  gRaw = 1;
  gResumed = 1;
}

void setAction(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, previous);
}

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  handBackNow(true);
  // Delivered with its default action once this handler returns, before a faulting
  // instruction could run again.
  setAction(signal, SIG_DFL, 0, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void onStop(int) {
  const int savedErrno = errno;
  handBackNow(false);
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
  if (gInstalled) takeAgain();
  errno = savedErrno;
}

void onExit() { handBackNow(true); }

}  // namespace

void TerminalSignals::install(int control, int output, const termios& saved, const termios& raw,
                              int rows) {
  gControl = control;
  gOutput = output;
  gSaved = saved;
  gRawModes = raw;
  gRows = rows;
  gFreshRow = 1;
  gResumed = 0;
  gRaw = 1;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t alternate{};
    alternate.ss_sp = gAlternateStack;
    alternate.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&alternate, nullptr);
  }
  for (int i = 0; i < kEndingCount; ++i) {
    struct sigaction previous {};
    gHandled[i] = ::sigaction(kEnding[i], nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN;
    if (!gHandled[i]) continue;
    setAction(kEnding[i], onEndingSignal, SA_ONSTACK, &gPrevious[i]);
  }
  setAction(SIGTSTP, onStop, SA_RESTART, &gPreviousStop);
  setAction(SIGCONT, onContinue, SA_RESTART, &gPreviousContinue);
  gInstalled = 1;
  if (!gExitHandlerSet) {
    gExitHandlerSet = true;
    std::atexit(onExit);
  }
}

void TerminalSignals::uninstall() noexcept {
  if (!gInstalled) return;
  gInstalled = 0;
  gRaw = 0;
  for (int i = 0; i < kEndingCount; ++i) {
    if (gHandled[i]) ::sigaction(kEnding[i], &gPrevious[i], nullptr);
  }
  ::sigaction(SIGTSTP, &gPreviousStop, nullptr);
  ::sigaction(SIGCONT, &gPreviousContinue, nullptr);
}

void TerminalSignals::setFreshRow(int row) noexcept { gFreshRow = row; }

bool TerminalSignals::takeResumed() noexcept {
  if (!gResumed) return false;
  gResumed = 0;
  return true;
}

void TerminalSignals::handBack() noexcept { handBackNow(true); }

}  // namespace quilmar::platform
