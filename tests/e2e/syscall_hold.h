#pragma once

#include <chrono>
#include <string>

namespace quilmar::e2e {

// strace attached to a running program, holding every call of one system call that the program
// makes from then on for `hold`, at its entry or at its exit, while the call's effect is the
// kernel's as usual. A signal sent meanwhile waits and is handled as the call returns. strace
// lets go when the program ends or the object goes.
class SyscallHold {
 public:
  enum class At { Entry, Exit };

  // `path`, when given, narrows the hold to the calls on that file.
  SyscallHold(int pid, const std::string& syscall, At at, std::chrono::milliseconds hold,
              const std::string& path = "");
  ~SyscallHold();
  SyscallHold(const SyscallHold&) = delete;
  SyscallHold& operator=(const SyscallHold&) = delete;

  // The same hold over a whole run: the start of a shell command that runs a program under
  // strace, the program still the shell's child.
  static std::string commandPrefix(const std::string& syscall, At at,
                                   std::chrono::milliseconds hold);

  // Every thread of the program is traced; false when strace could not attach in time.
  bool attached();
  // The program's main thread is inside system call `number` (<sys/syscall.h>) now, on the
  // hold's file when it has one.
  bool inCall(long number) const;

 private:
  int pid_;
  std::string path_;
  int tracer_ = -1;
};

}  // namespace quilmar::e2e
