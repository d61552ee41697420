/*
 * Deletes registered temporary files when an ending signal arrives, then lets the signal take its
 * normal effect. addTemporary and removeTemporary fill and free fixed slots with the ending
 * signals blocked, and the handler reads those same slots.
 */
#include "prep/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace quilmar::prep {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr std::size_t kSlots = 2;
constexpr std::size_t kLongestPath = 4096;

struct Slot {
  std::atomic<bool> used{false};
  char path[kLongestPath]{};
};
Slot slots[kSlots];

// A signal is blocked while its handler runs, so the raised one takes effect, with the default
// action restored, when the handler returns.
void onEndingSignal(int signal) {
  for (Slot& slot : slots)
    if (slot.used.load()) ::unlink(slot.path);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, &before_);
}

// Restores the mask found at construction, so nested holds do not unblock early.
EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void installEndingSignals() {
  struct sigaction ending {};
  ending.sa_handler = onEndingSignal;
  sigemptyset(&ending.sa_mask);
  for (const int s : kEndingSignals) sigaddset(&ending.sa_mask, s);
  for (const int s : kEndingSignals) {
    struct sigaction before {};
    // A signal ignored when the program started (nohup, a background job) stays ignored.
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &ending, nullptr);
  }
  for (const int s : kIgnoredSignals) ::signal(s, SIG_IGN);
}

void addTemporary(const char* path) {
  if (std::strlen(path) >= kLongestPath) return;
  const EndingSignalsHeld held;
  for (Slot& slot : slots) {
    if (slot.used.load()) continue;
    std::strcpy(slot.path, path);
    // The path is complete before the slot is marked used.
    slot.used.store(true);
    return;
  }
}

void removeTemporary(const char* path) {
  const EndingSignalsHeld held;
  for (Slot& slot : slots)
    if (slot.used.load() && std::strcmp(slot.path, path) == 0) slot.used.store(false);
}

}  // namespace quilmar::prep
