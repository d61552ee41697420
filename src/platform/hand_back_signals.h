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

}  // namespace quilmar::platform
