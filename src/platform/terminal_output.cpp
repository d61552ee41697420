#include "platform/terminal_output.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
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
// The batch being collected and those the terminal has yet to take: the program runs at most
// this far ahead of what the terminal shows.
constexpr std::size_t kRing = 4 * TerminalOutput::kCapacity;
// A screen row takes a few appends: without a writer the clock is looked at about every other
// row.
constexpr int kAppendsPerLook = 8;
// A wait for a terminal that takes nothing looks up this often, so that the writer sees a
// hand-back or the end.
constexpr int kLookUpMs = 100;
// A thread waiting for the writer looks again this often: a hand-back may have written the
// bytes meanwhile, and it tells no one.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

using Milliseconds = long;
using Count = std::uint64_t;

// A clock that costs no system call; its steps (a few milliseconds) are well inside the bound.
Milliseconds nowMs() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<Milliseconds>(now.tv_sec) * 1000 + now.tv_nsec / kNanosecondsPerMillisecond;
}

// What the program, its writer and a handing-back signal share: a ring of bytes and three
// counts that only ever grow. The program appends and then counts the bytes in `head`; the
// writer (or the program itself, without one) writes up to `handed`; `written` says what the
// terminal took or what was given up. Lock-free atomics only, so that a signal may look.
struct Pending {
  int fd = -1;
  bool ownDescriptor = false;  // non-blocking, opened for the program alone
  char bytes[kRing];
  std::atomic<Count> head{0};
  std::atomic<Count> handed{0};
  std::atomic<Count> written{0};
  // flushSoon asked: out by lastWrite + kLatestMs.
  std::atomic<bool> soon{false};
  std::atomic<Milliseconds> lastWrite{0};
  // A hand-back is writing or has the terminal: the writer keeps off.
  std::atomic<bool> heldOff{false};
  // A write of the batch is under way (non-blocking: it returns at once).
  std::atomic<bool> inWrite{false};
  // A blocking write on the shared descriptor is under way: its progress is not known.
  std::atomic<bool> writingBlind{false};
  int appendsUnlooked = 0;
};

Pending gPending;
std::atomic<bool> gActive{false};
TerminalWriter* gWriter = nullptr;

void moveOn(std::atomic<Count>& count, Count to) noexcept {
  Count now = count.load();
  while (now < to && !count.compare_exchange_weak(now, to)) {
  }
}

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
bool writeCounted(const char* bytes, std::size_t size, std::size_t& taken, int waitMs) noexcept {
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

// The ring's bytes from `from` up to `to` (at most kRing of them), the part from `from` up to
// the ring's end first.
std::size_t ringOffset(Count at) { return static_cast<std::size_t>(at % kRing); }
std::size_t pieceLength(Count from, Count to) {
  return static_cast<std::size_t>(std::min<Count>(to - from, kRing - ringOffset(from)));
}

// Writes the ring from `from` up to `to`, counting in `taken` from `from`. Async-signal-safe.
bool writeRingCounted(Count from, Count to, Count& taken, int waitMs) noexcept {
  taken = from;
  while (taken < to) {
    std::size_t took = 0;
    const std::size_t length = pieceLength(taken, to);
    const bool whole = writeCounted(gPending.bytes + ringOffset(taken), length, took, waitMs);
    taken += took;
    if (!whole) return false;
  }
  return true;
}

// Whether a write waits for the terminal to take more, or leaves the rest when it takes no more
// at once.
enum class RoomWait { Wait, None };

// Writes what the terminal has not taken up to `target`, as it takes it; leaves off when a
// hand-back has the terminal. A write that fails is tried twice more, then the rest is given
// up. The program's own thread holds the signals around each write, so that a hand-back finds
// the count of what the terminal took exact; the writer has them blocked already.
// `progressed` is told after each write the terminal took bytes of.
template <typename Progress>
void writeUpTo(Count target, bool holdSignals, RoomWait roomWait, Progress progressed) noexcept {
  int failures = 0;
  int refusals = 0;
  for (;;) {
    ssize_t put = 0;
    int error = 0;
    bool over = false;
    const auto attempt = [&] {
      // Either this write sees the hand-back's mark, or the hand-back waits for the write.
      gPending.inWrite = true;
      const Count from = gPending.written;
      if (gPending.heldOff || from >= target) {
        over = true;
      } else if (failures == kWriteAttempts) {
        moveOn(gPending.written, target);
        over = true;
      } else {
        put = ::write(gPending.fd, gPending.bytes + ringOffset(from), pieceLength(from, target));
        error = errno;
        if (put > 0) moveOn(gPending.written, from + static_cast<Count>(put));
      }
      gPending.inWrite = false;
    };
    if (holdSignals) {
      const HandBackSignalsHeld held;
      attempt();
    } else {
      attempt();
    }
    if (over) return;
    if (put > 0) {
      failures = refusals = 0;
      progressed();
      continue;
    }
    if (put < 0 && wouldBlock(error) && roomWait == RoomWait::None) return;
    if (put < 0 && (error == EINTR || (wouldBlock(error) && ++refusals < kReadyButRefused))) {
      // Here a signal may hand the terminal back, the rest of the batch with it.
      pollfd ready{gPending.fd, POLLOUT, 0};
      const int polled = ::poll(&ready, 1, kLookUpMs);
      if (polled == 0 && error != EINTR) --refusals;  // not ready yet: nothing refused
      if (polled >= 0 || errno == EINTR) continue;
    }
    ++failures;
  }
}

// The program's write of what it collected, whole, when there is no writer.
void writeOutHere() noexcept {
  const Count target = gPending.head;
  moveOn(gPending.handed, target);
  if (!gPending.ownDescriptor) {
    gPending.writingBlind = true;
    Count taken = 0;
    writeRingCounted(gPending.written, target, taken, -1);
    gPending.writingBlind = false;
    moveOn(gPending.written, target);
  } else {
    writeUpTo(target, true, RoomWait::Wait, [] {});
  }
  gPending.lastWrite = nowMs();
  gPending.soon = false;
}

}  // namespace

// A table of descriptors shared by threads makes every read and write of the program's take
// and drop a reference to its file, and lock its offset: the program takes a copy of its own
// (of the descriptors open now) once the helper exists, and its files opened later stay its
// alone.
void keepDescriptorsApart() noexcept { ::unshare(CLONE_FILES); }

namespace {

bool isDue() noexcept { return nowMs() - gPending.lastWrite >= TerminalOutput::kLatestMs; }

}  // namespace

// The thread that writes the batches handed to it, and the waits between it and the program.
class TerminalWriter {
 public:
  // Nothing when no thread could be started: the program then writes itself.
  static std::unique_ptr<TerminalWriter> start() {
    sigset_t blocked = handBackSignalsButFaults();
    sigaddset(&blocked, SIGWINCH);
    sigaddset(&blocked, SIGINT);
    sigset_t previous;
    if (::pthread_sigmask(SIG_BLOCK, &blocked, &previous) != 0) return nullptr;
    std::unique_ptr<TerminalWriter> writer(new TerminalWriter);
    try {
      writer->thread_ = std::thread([w = writer.get()] { w->run(); });
      keepDescriptorsApart();
    } catch (const std::system_error&) {
      writer.reset();
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return writer;
  }

  ~TerminalWriter() {
    if (!thread_.joinable()) return;  // it never started
    askToQuit();
    thread_.join();
  }

  void askToQuit() {
    {
      const std::lock_guard<std::mutex> lock(lock_);
      quit_ = true;
    }
    work_.notify_one();
  }

  void wake() {
    { const std::lock_guard<std::mutex> lock(lock_); }
    work_.notify_one();
  }

  // Asks for what was collected within the time bound.
  void askSoon() {
    if (gPending.head > gPending.handed && !gPending.soon.load(std::memory_order_relaxed) &&
        !gPending.soon.exchange(true)) {
      wake();
    }
  }

  // When the writer has nothing in hand, the program writes up to `target` itself what the
  // terminal takes at once: a short flush costs no wake-up of the writer and no wait for it.
  // The writer's lock keeps it from handing itself anything meanwhile. True when the terminal
  // took everything.
  bool writeHereWhileIdle(Count target) {
    const std::lock_guard<std::mutex> lock(lock_);
    if (gPending.handed > gPending.written) return false;
    writeUpTo(target, true, RoomWait::None, [] {});
    moveOn(gPending.handed, gPending.written);
    if (gPending.written < target) return false;
    gPending.lastWrite = nowMs();
    gPending.soon = false;
    return true;
  }

  // Until the terminal took everything up to `target`, or a hand-back has it.
  void waitFor(Count target) {
    std::unique_lock<std::mutex> lock(lock_);
    waitedOn_ = true;
    while (gPending.written < target && !gPending.heldOff) progress_.wait_for(lock, kWaitSlice);
    waitedOn_ = false;
  }

 private:
  TerminalWriter() = default;

  // The program waiting for room or for the end of a flush goes on as soon as it may.
  void tellWaiting() {
    if (!waitedOn_) return;
    { const std::lock_guard<std::mutex> lock(lock_); }
    progress_.notify_all();
  }

  bool hasWork() const { return !gPending.heldOff && gPending.handed > gPending.written; }

  void run() {
    std::unique_lock<std::mutex> lock(lock_);
    while (!quit_) {
      if (!hasWork()) {
        if (gPending.soon && !gPending.heldOff) {
          const Milliseconds left = gPending.lastWrite + TerminalOutput::kLatestMs - nowMs();
          if (left > 0) {
            work_.wait_for(lock, std::chrono::milliseconds(left));
            continue;
          }
          gPending.soon = false;
          moveOn(gPending.handed, gPending.head);
          if (!hasWork()) continue;
        } else if (gPending.heldOff) {
          // A hand-back has the terminal; a continue gives it back without a word, the rest
          // of a batch the terminal did not take still to be written.
          work_.wait_for(lock, std::chrono::milliseconds(kLookUpMs));
          continue;
        } else {
          // Whatever comes next is handed over with a wake-up.
          work_.wait(lock);
          continue;
        }
      }
      const Count target = gPending.handed;
      lock.unlock();
      writeUpTo(target, false, RoomWait::Wait, [this] { tellWaiting(); });
      gPending.lastWrite = nowMs();
      lock.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable work_;      // for the writer
  std::condition_variable progress_;  // for the program waiting on it
  bool quit_ = false;
  std::atomic<bool> waitedOn_{false};
  std::thread thread_;
};

TerminalOutput::TerminalOutput(int fd) {
  const int own = ownDescriptorFor(fd);
  gPending.fd = own >= 0 ? own : fd;
  gPending.ownDescriptor = own >= 0;
  gPending.head = gPending.handed = gPending.written = 0;
  gPending.soon = false;
  gPending.heldOff = false;
  gPending.lastWrite = 0;
  gActive = true;
  // A blocking write could not be waited for by a hand-back: only the program's own
  // non-blocking descriptor gets a writer.
  if (gPending.ownDescriptor) writer_ = TerminalWriter::start();
  gWriter = writer_.get();
}

TerminalOutput::~TerminalOutput() {
  flush();
  gWriter = nullptr;
  writer_.reset();
  endedWriter_.reset();
  gActive = false;
  if (gPending.ownDescriptor) ::close(gPending.fd);  // never retried after EINTR
  gPending.fd = -1;
  gPending.ownDescriptor = false;
}

void TerminalOutput::letWriterEnd() noexcept {
  if (!writer_ || endedWriter_) return;
  try {
    writer_->askToQuit();
  } catch (...) {
    return;  // it stays, and goes with the output
  }
  gWriter = nullptr;
  endedWriter_ = std::move(writer_);
}

void TerminalOutput::joinEndedWriter() noexcept { endedWriter_.reset(); }

bool TerminalOutput::empty() const { return gPending.head == gPending.written; }

void TerminalOutput::append(std::string_view bytes) {
  if (gPending.fd < 0 || gPending.heldOff) return;
  if (!writer_ && ++gPending.appendsUnlooked == kAppendsPerLook) {
    // Often enough for the bound while the program draws, rarely enough to cost nothing.
    gPending.appendsUnlooked = 0;
    if (gPending.soon && isDue()) writeOutHere();
  }
  // What one call adds is counted in one piece where it fits the room: a signal's hand-back
  // then never finds half a row of cells at the end of what the terminal has taken.
  while (!bytes.empty()) {
    const Count head = gPending.head.load(std::memory_order_relaxed);
    const Count room = kRing - (head - gPending.written.load(std::memory_order_acquire));
    const std::size_t needed = std::min(bytes.size(), kCapacity);
    if (room < needed) {
      // The terminal is that far behind: the program waits for it.
      makeRoom(head + needed - kRing);
      if (gPending.heldOff) return;
      continue;
    }
    const std::size_t taken = std::min<std::size_t>(bytes.size(), room);
    const std::size_t first = std::min(taken, kRing - ringOffset(head));
    std::memcpy(gPending.bytes + ringOffset(head), bytes.data(), first);
    if (taken > first) std::memcpy(gPending.bytes, bytes.data() + first, taken - first);
    gPending.head.store(head + taken, std::memory_order_release);
    bytes.remove_prefix(taken);
    if (head + taken - gPending.handed.load(std::memory_order_relaxed) >= kCapacity) {
      if (!writer_) {
        writeOutHere();
      } else {
        moveOn(gPending.handed, head + taken);
        writer_->wake();
      }
    }
  }
}

void TerminalOutput::makeRoom(Count written) {
  if (!writer_) {
    writeOutHere();
    return;
  }
  moveOn(gPending.handed, gPending.head);
  writer_->wake();
  writer_->waitFor(written);
}

void TerminalOutput::flush() {
  const Count target = gPending.head;
  if (gPending.written >= target || gPending.heldOff) return;
  if (!writer_) {
    writeOutHere();
    return;
  }
  if (writer_->writeHereWhileIdle(target)) return;
  moveOn(gPending.handed, target);
  writer_->wake();
  writer_->waitFor(target);
}

void TerminalOutput::flushSoon() {
  if (gPending.head == gPending.written) return;
  if (!writer_) {
    // After a quiet while the bytes go at once; else with what follows, at the latest
    // kLatestMs after the write before.
    if (isDue()) {
      writeOutHere();
    } else {
      gPending.soon = true;
    }
    return;
  }
  writer_->askSoon();
}

void TerminalOutput::beforeBlockRead(int fd) noexcept {
  if (!gActive || gPending.head == gPending.written) return;
  // The writer keeps the bound whatever the program does meanwhile.
  if (gWriter) {
    gWriter->askSoon();
    return;
  }
  const Milliseconds latest = gPending.lastWrite + TerminalOutput::kLatestMs;
  const Milliseconds left = std::max<Milliseconds>(0, latest - nowMs());
  // A file's block is there at once; a pipe or FIFO that stalls lets the waiting bytes out.
  pollfd ready{fd, POLLIN, 0};
  if (left == 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) writeOutHere();
}

bool TerminalOutput::writePendingFromSignal(int stallMs) noexcept {
  if (!gActive || gPending.writingBlind) return true;
  gPending.heldOff = true;
  // The writer's write returns at once; its count is then exact.
  const Milliseconds since = nowMs();
  while (gPending.inWrite && nowMs() - since < stallMs) {
  }
  const NonBlockingForSignal nonBlocking;
  const Count to = gPending.head;
  Count taken = 0;
  const bool whole = writeRingCounted(gPending.written, to, taken, stallMs);
  moveOn(gPending.written, whole ? to : taken);
  moveOn(gPending.handed, gPending.written);
  return whole;
}

bool TerminalOutput::writeFromSignal(std::string_view bytes, int stallMs) noexcept {
  if (!gActive) return false;
  const NonBlockingForSignal nonBlocking;
  std::size_t taken = 0;
  return writeCounted(bytes.data(), bytes.size(), taken, stallMs);
}

void TerminalOutput::releaseFromSignal() noexcept { gPending.heldOff = false; }

}  // namespace quilmar::platform
