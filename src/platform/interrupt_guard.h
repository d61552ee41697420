#pragma once

namespace quilmar::platform {

// Keeps the interrupt signal (Ctrl-C at a cooked terminal) from ending the program: while a
// guard lives SIGINT is ignored, and the previous handling comes back when it ends.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct Saved;
  Saved* saved_;
};

}  // namespace quilmar::platform
