#pragma once

#include <csignal>

#include <signal.h>

namespace quilmar::platform {

// The signals that end the program by default and hand the terminal back first.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
                                         SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT};

// Every signal whose handler touches the terminal: those above, the stop and the continue.
// Blocked while one of them runs, and while the program writes to the terminal, so that none
// finds the terminal or its output half-changed.
inline sigset_t handBackSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// The handed-back signals but the faults: a fault still hands the terminal back on the thread
// where it happens.
inline sigset_t handBackSignalsButFaults() {
  sigset_t set = handBackSignals();
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&set, fault);
  return set;
}

// The signals above held off for as long as it lives (already so inside their handlers).
// Async-signal-safe.
class HandBackSignalsHeld {
 public:
  HandBackSignalsHeld() {
    const sigset_t set = handBackSignals();
    held_ = ::sigprocmask(SIG_BLOCK, &set, &previous_) == 0;
  }
  ~HandBackSignalsHeld() {
    if (held_) ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  HandBackSignalsHeld(const HandBackSignalsHeld&) = delete;
  HandBackSignalsHeld& operator=(const HandBackSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
  bool held_ = false;
};

}  // namespace quilmar::platform
