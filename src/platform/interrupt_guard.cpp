/*
 * Sets SIGINT to ignored and later restores the saved disposition, so nested guards must end
 * innermost first.
 */
#include "platform/interrupt_guard.h"

#include <signal.h>

namespace quilmar::platform {

struct InterruptGuard::Saved {
  struct sigaction action;
  bool valid = false;
};

InterruptGuard::InterruptGuard() : saved_(new Saved) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  saved_->valid = sigaction(SIGINT, &ignore, &saved_->action) == 0;
}

InterruptGuard::~InterruptGuard() {
  // After a failed swap action was never filled in and must not be installed.
  if (saved_->valid) sigaction(SIGINT, &saved_->action, nullptr);
  delete saved_;
}

}  // namespace quilmar::platform
