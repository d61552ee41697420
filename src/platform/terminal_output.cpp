#include "platform/terminal_output.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "platform/decimal_text.h"
#include "platform/hand_back_signals.h"
#include "platform/retry_on_interrupt.h"

namespace quilmar::platform {

namespace {

constexpr int kWriteAttempts = 3;
// "Try again" right after the terminal was reported ready, this many times in a row: it is not
// going to take the bytes.
constexpr int kReadyButRefused = 1000;
constexpr long kNanosecondsPerMillisecond = 1000000L;
// The batch goes out once it holds kCapacity bytes; an append that begins below that fits
// whole when it is no longer than the rest of this room (a row of cells is).
constexpr std::size_t kRoom = TerminalOutput::kCapacity + 2048;
// A screen row takes a few appends: the clock is looked at about every other row.
constexpr int kAppendsPerLook = 8;

using Milliseconds = long;

// A clock that costs no system call; its steps (a few milliseconds) are well inside the bound.
Milliseconds nowMs() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<Milliseconds>(now.tv_sec) * 1000 + now.tv_nsec / kNanosecondsPerMillisecond;
}

// What the program and a handing-back signal share. The program has one thread and a signal
// interrupts it: lock-free atomics are enough. The signal path only ever moves `written` on;
// the program counts bytes in `size` only once they are in place, and sets both back to 0
// only with the signals blocked.
struct Pending {
  int fd = -1;
  bool ownDescriptor = false;  // non-blocking, opened for the program alone
  char bytes[kRoom];
  std::atomic<std::size_t> size{0};
  std::atomic<std::size_t> written{0};
  // A blocking write on the shared descriptor is under way: its progress is not known.
  std::atomic<bool> writingBlind{false};
  Milliseconds lastWrite = 0;
  Milliseconds due = 0;  // 0: nothing asked for
  int appendsUnlooked = 0;
};

Pending gPending;
std::atomic<bool> gActive{false};


// The shared descriptor made non-blocking for as long as a signal path writes, so that its wait
// is bounded there too; its flags are as they were afterwards. Async-signal-safe.
class NonBlockingForSignal {
 public:
  NonBlockingForSignal() {
    if (gPending.ownDescriptor || gPending.fd < 0) return;
    const int flags = ::fcntl(gPending.fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK)) return;
    if (::fcntl(gPending.fd, F_SETFL, flags | O_NONBLOCK) == 0) flags_ = flags;
  }
  ~NonBlockingForSignal() {
    if (flags_ >= 0) ::fcntl(gPending.fd, F_SETFL, flags_);
  }
  NonBlockingForSignal(const NonBlockingForSignal&) = delete;
  NonBlockingForSignal& operator=(const NonBlockingForSignal&) = delete;

 private:
  int flags_ = -1;
};

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Opens the terminal behind `fd` once more, for writing without blocking; -1 when it cannot be
// (the shared descriptor then serves, blocking).
int ownDescriptorFor(int fd) {
  if (fd < 0 || !::isatty(fd)) return -1;
  char path[32] = "/proc/self/fd/";
  const DecimalText number(fd);
  number.view().copy(path + std::strlen(path), number.view().size());
  return retryOnInterrupt(
      [&] { return ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); });
}

// Writes from `bytes` on, counting what the terminal took in `taken`; waits for the terminal
// at most `waitMs` each time (negative: as long as it takes). Async-signal-safe.
template <typename Taken>
bool writeCounted(const char* bytes, std::size_t size, Taken& taken, int waitMs) noexcept {
  int failures = 0;
  int refusals = 0;
  while (taken < size) {
    const ssize_t put = ::write(gPending.fd, bytes + taken, size - taken);
    if (put > 0) {
      taken += static_cast<std::size_t>(put);
      failures = refusals = 0;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && wouldBlock(errno) && ++refusals < kReadyButRefused) {
      pollfd ready{gPending.fd, POLLOUT, 0};
      const int polled = ::poll(&ready, 1, waitMs);
      if (polled == 0) return false;  // the terminal takes nothing any more
      if (polled > 0 || errno == EINTR) continue;
    }
    if (++failures == kWriteAttempts) return false;
  }
  return true;
}

// The program's write of the batch, whole. A signal may come while it waits for the terminal
// and write the rest itself.
void writeOut() noexcept {
  if (!gPending.ownDescriptor) {
    gPending.writingBlind = true;
    std::size_t taken = gPending.written;
    writeCounted(gPending.bytes, gPending.size, taken, -1);
    gPending.writingBlind = false;
  } else {
    int failures = 0;
    int refusals = 0;
    while (gPending.written < gPending.size) {
      ssize_t put = 0;
      int error = 0;
      {
        const HandBackSignalsHeld held;
        const std::size_t from = gPending.written;
        put = ::write(gPending.fd, gPending.bytes + from, gPending.size - from);
        error = errno;
        if (put > 0) gPending.written = from + static_cast<std::size_t>(put);
      }
      if (put > 0) {
        failures = refusals = 0;
        continue;
      }
      if (put < 0 && (error == EINTR || (wouldBlock(error) && ++refusals < kReadyButRefused))) {
        // Here a signal may hand the terminal back, the rest of the batch with it.
        pollfd ready{gPending.fd, POLLOUT, 0};
        if (::poll(&ready, 1, -1) > 0 || errno == EINTR) continue;
      }
      if (++failures == kWriteAttempts) break;  // the rest is given up
    }
  }
  {
    const HandBackSignalsHeld held;
    gPending.size = 0;
    gPending.written = 0;
  }
  gPending.lastWrite = nowMs();
  gPending.due = 0;
}

void writeOutIfDue() noexcept {
  if (gPending.due != 0 && nowMs() >= gPending.due) writeOut();
}

}  // namespace

TerminalOutput::TerminalOutput(int fd) {
  const int own = ownDescriptorFor(fd);
  gPending.fd = own >= 0 ? own : fd;
  gPending.ownDescriptor = own >= 0;
  gPending.size = 0;
  gPending.written = 0;
  gPending.due = 0;
  gActive = true;
}

TerminalOutput::~TerminalOutput() {
  flush();
  gActive = false;
  if (gPending.ownDescriptor) ::close(gPending.fd);  // never retried after EINTR
  gPending.fd = -1;
  gPending.ownDescriptor = false;
}

bool TerminalOutput::empty() const { return gPending.size == 0; }

void TerminalOutput::append(std::string_view bytes) {
  if (gPending.fd < 0) return;
  // The clock is looked at every so many appends: often enough for the bound while the
  // program draws, rarely enough to cost nothing.
  if (++gPending.appendsUnlooked == kAppendsPerLook) {
    gPending.appendsUnlooked = 0;
    writeOutIfDue();
  }
  // What one call adds goes into the batch in one piece where it fits the room beyond the
  // batch's size: a signal's hand-back then never finds half a row of cells at the end of what
  // the terminal has taken.
  while (!bytes.empty()) {
    const std::size_t size = gPending.size;
    const std::size_t taken =
        bytes.size() <= kRoom - size ? bytes.size() : std::min(bytes.size(), kCapacity - size);
    std::memcpy(gPending.bytes + size, bytes.data(), taken);
    // Counted once in place; a signal only ever reads the count.
    std::atomic_signal_fence(std::memory_order_release);
    gPending.size.store(size + taken, std::memory_order_relaxed);
    bytes.remove_prefix(taken);
    if (gPending.size >= kCapacity) writeOut();
  }
}

void TerminalOutput::flush() {
  if (gPending.size > 0) writeOut();
}

void TerminalOutput::flushSoon() {
  if (gPending.size == 0) return;
  const Milliseconds now = nowMs();
  // After a quiet while the bytes go at once; else with what follows, at the latest kLatestMs
  // after the write before.
  if (now - gPending.lastWrite >= kLatestMs) {
    writeOut();
  } else if (gPending.due == 0) {
    gPending.due = gPending.lastWrite + kLatestMs;
  }
}

void TerminalOutput::beforeBlockRead(int fd) noexcept {
  if (!gActive || gPending.size == 0) return;
  const Milliseconds latest =
      gPending.due != 0 ? gPending.due : gPending.lastWrite + TerminalOutput::kLatestMs;
  const Milliseconds left = std::max<Milliseconds>(0, latest - nowMs());
  // A file's block is there at once; a pipe or FIFO that stalls lets the waiting bytes out.
  pollfd ready{fd, POLLIN, 0};
  if (left == 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) writeOut();
}

bool TerminalOutput::writePendingFromSignal(int stallMs) noexcept {
  if (!gActive || gPending.writingBlind) return true;
  const NonBlockingForSignal nonBlocking;
  std::size_t taken = gPending.written;
  const bool whole = writeCounted(gPending.bytes, gPending.size, taken, stallMs);
  gPending.written = whole ? gPending.size.load() : taken;
  return whole;
}

bool TerminalOutput::writeFromSignal(std::string_view bytes, int stallMs) noexcept {
  if (!gActive) return false;
  const NonBlockingForSignal nonBlocking;
  std::size_t taken = 0;
  return writeCounted(bytes.data(), bytes.size(), taken, stallMs);
}

}  // namespace quilmar::platform
