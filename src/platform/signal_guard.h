#pragma once

namespace quilmar::platform {

// While a guard lives, three signals that would end the program at once are ignored: SIGINT, so
// that Ctrl-C acts only as the key 3 of the name input; SIGPIPE, so that writing to a pipe or
// FIFO whose reader has gone fails as a device fault instead; and SIGXFSZ, so that a write past
// the file-size limit fails with EFBIG and ends like a full disk. The previous handling comes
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
