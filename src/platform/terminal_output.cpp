#include "platform/terminal_output.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "platform/descriptor_io.h"

namespace quilmar::platform {

namespace {

// What the timer's handler and the signal path share with the program, which has one thread:
// a signal interrupts it, so volatile flags and compiler fences are enough. The bytes are
// counted in `size` only once they are in place, so a signal always finds whole bytes.
struct Pending {
  int fd = -1;
  char bytes[TerminalOutput::kCapacity];
  volatile std::size_t size = 0;
  volatile std::sig_atomic_t busy = 0;     // the program is changing or writing the bytes
  volatile std::sig_atomic_t writing = 0;  // a write of them is under way
  volatile std::sig_atomic_t due = 0;      // the time ran out while the program was busy
  volatile std::sig_atomic_t armed = 0;
};

Pending gPending;
volatile std::sig_atomic_t gActive = 0;

void fence() { std::atomic_signal_fence(std::memory_order_seq_cst); }

bool gTimerMade = false;
bool gTimerBroken = false;
timer_t gTimer{};
struct sigaction gPreviousTimerAction {};

int timerSignal() { return SIGRTMIN; }

void writeAll(int fd, const char* bytes, std::size_t size) noexcept {
  if (fd >= 0) writeWhole(fd, std::string_view(bytes, size));
}

void writeOut() noexcept {
  gPending.writing = 1;
  fence();
  writeAll(gPending.fd, gPending.bytes, gPending.size);
  gPending.size = 0;
  fence();
  gPending.writing = 0;
}

void onTimer(int) {
  gPending.armed = 0;
  if (!gActive) return;
  if (gPending.busy) {
    gPending.due = 1;
    return;
  }
  const int savedErrno = errno;
  writeOut();
  errno = savedErrno;
}

bool makeTimer() {
  if (gTimerMade) return true;
  if (gTimerBroken) return false;
  struct sigaction action {};
  action.sa_handler = onTimer;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = timerSignal();
  if (::sigaction(timerSignal(), &action, &gPreviousTimerAction) != 0) {
    gTimerBroken = true;
    return false;
  }
  if (::timer_create(CLOCK_MONOTONIC, &event, &gTimer) != 0) {
    ::sigaction(timerSignal(), &gPreviousTimerAction, nullptr);
    gTimerBroken = true;
    return false;
  }
  gTimerMade = true;
  return true;
}

bool setTimer(long milliseconds) {
  itimerspec when{};
  when.it_value.tv_sec = milliseconds / 1000;
  when.it_value.tv_nsec = (milliseconds % 1000) * 1000000L;
  return ::timer_settime(gTimer, 0, &when, nullptr) == 0;
}

// Marks the bytes as the program's while it changes them; a timer that ran out meanwhile has
// them written when the program is done.
class Busy {
 public:
  Busy() {
    gPending.busy = 1;
    fence();
  }
  ~Busy() {
    fence();
    gPending.busy = 0;
    if (gPending.due) {
      gPending.busy = 1;
      gPending.due = 0;
      if (gPending.size > 0) writeOut();
      gPending.busy = 0;
    }
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

}  // namespace

TerminalOutput::TerminalOutput(int fd) : fd_(fd) {
  gPending.fd = fd;
  gPending.size = 0;
  gActive = 1;
}

TerminalOutput::~TerminalOutput() {
  flush();
  gActive = 0;
  gPending.fd = -1;
  if (gTimerMade) {
    ::timer_delete(gTimer);
    ::sigaction(timerSignal(), &gPreviousTimerAction, nullptr);
    gTimerMade = false;
  }
}

bool TerminalOutput::empty() const { return gPending.size == 0; }

void TerminalOutput::append(std::string_view bytes) {
  if (fd_ < 0) return;
  Busy busy;
  while (!bytes.empty()) {
    std::size_t size = gPending.size;
    if (size == kCapacity) {
      writeOut();
      size = 0;
    }
    const std::size_t taken = std::min(bytes.size(), kCapacity - size);
    std::memcpy(gPending.bytes + size, bytes.data(), taken);
    fence();
    gPending.size = size + taken;
    bytes.remove_prefix(taken);
  }
}

void TerminalOutput::flush() {
  {
    Busy busy;
    if (gPending.size > 0) writeOut();
  }
  if (gPending.armed) {
    gPending.armed = 0;
    setTimer(0);
  }
}

void TerminalOutput::flushSoon() {
  if (gPending.size == 0 || gPending.armed) return;
  if (!makeTimer()) {
    flush();
    return;
  }
  gPending.armed = 1;
  if (!setTimer(kLatestMs)) {
    gPending.armed = 0;
    flush();
  }
}

void TerminalOutput::writePendingFromSignal(bool evenWhileBusy) noexcept {
  if (!gActive || gPending.writing || (gPending.busy && !evenWhileBusy)) return;
  writeOut();
}

}  // namespace quilmar::platform
