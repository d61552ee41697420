/*
 * Sets each signal in one table to ignored at construction, keeping its former action under the
 * same index, from which the destructor restores it.
 */
#include "platform/signal_guard.h"

#include <signal.h>

#include <iterator>

namespace quilmar::platform {

namespace {
constexpr int kIgnored[] = {SIGINT, SIGPIPE, SIGXFSZ};
constexpr int kCount = static_cast<int>(std::size(kIgnored));
}  // namespace

struct SignalGuard::Saved {
  struct sigaction actions[kCount];
  bool valid[kCount] = {};
};

SignalGuard::SignalGuard() : saved_(new Saved) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kCount; ++i) {
    saved_->valid[i] = sigaction(kIgnored[i], &ignore, &saved_->actions[i]) == 0;
  }
}

SignalGuard::~SignalGuard() {
  for (int i = 0; i < kCount; ++i) {
    // Where the constructor's sigaction failed, the saved action was never filled in, so it must
    // not be installed.
    if (saved_->valid[i]) sigaction(kIgnored[i], &saved_->actions[i], nullptr);
  }
  delete saved_;
}

}  // namespace quilmar::platform
