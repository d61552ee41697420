#include "platform/signal_guard.h"

#include <signal.h>

namespace quilmar::platform {

namespace {
constexpr int kIgnored[] = {SIGINT, SIGPIPE};
}

struct SignalGuard::Saved {
  struct sigaction actions[2];
  bool valid[2] = {false, false};
};

SignalGuard::SignalGuard() : saved_(new Saved) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < 2; ++i) {
    saved_->valid[i] = sigaction(kIgnored[i], &ignore, &saved_->actions[i]) == 0;
  }
}

SignalGuard::~SignalGuard() {
  for (int i = 0; i < 2; ++i) {
    if (saved_->valid[i]) sigaction(kIgnored[i], &saved_->actions[i], nullptr);
  }
  delete saved_;
}

}  // namespace quilmar::platform
