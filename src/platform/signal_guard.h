#pragma once

namespace quilmar::platform {

// While a guard lives, two signals that would end the program at once are ignored: SIGINT, so
// that Ctrl-C acts only as the key 3 of the name input, and SIGPIPE, so that writing to a pipe
// or FIFO whose reader has gone fails as a device fault instead. The previous handling comes
// back when the guard ends.
class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct Saved;
  Saved* saved_;
};

}  // namespace quilmar::platform
