#include "services/line_painter.h"

#include <chrono>
#include <cstring>
#include <system_error>

namespace quilmar {

namespace {

// The painter looks at the queue at least this often while it has the screen: a line waits
// no longer than this before it goes into the terminal's batch, and its time bound.
constexpr auto kNap = std::chrono::milliseconds(5);
// The program wakes a napping painter once this much is queued, long before the queue fills.
constexpr std::uint64_t kWakeBytes = 16 * 1024;
// While the painter works through a long queue, the room of what it painted goes back to the
// program this often, not only at the end.
constexpr std::uint64_t kRoomBytes = 16 * 1024;
// A program waiting for room looks again this often.
constexpr auto kRoomWait = std::chrono::milliseconds(10);
constexpr std::size_t kLengthBytes = sizeof(std::uint16_t);

}  // namespace

std::unique_ptr<LinePainter> LinePainter::start(platform::Terminal& terminal,
                                                std::function<void(std::string_view)> paint,
                                                std::function<void()> present) {
  std::unique_ptr<LinePainter> painter(
      new LinePainter(terminal, std::move(paint), std::move(present)));
  // The painter starts with the signals left to the program, which draws until it hands a line.
  terminal.takeSignalsHere(false);
  try {
    painter->thread_ = std::thread([p = painter.get()] { p->run(); });
    terminal.drawingThreadStarted();
  } catch (const std::system_error&) {
    painter.reset();
  }
  terminal.takeSignalsHere(true);
  return painter;
}

LinePainter::LinePainter(platform::Terminal& terminal, std::function<void(std::string_view)> paint,
                         std::function<void()> present)
    : terminal_(terminal), paint_(std::move(paint)), present_(std::move(present)) {}

LinePainter::~LinePainter() {
  if (!thread_.joinable()) return;
  quitSoon();
  thread_.join();
}

void LinePainter::hand(std::string_view line) {
  if (!painting_) {
    // From here the painter draws, and a hand-back lands between two of its appends.
    terminal_.takeSignalsHere(false);
    {
      const std::lock_guard<std::mutex> lock(lock_);
      active_ = true;
    }
    work_.notify_one();
    painting_ = true;
  }
  // Whole even sizes keep every length on an even offset, so two bytes are always left for it.
  const std::size_t entry = (kLengthBytes + line.size() + 1) & ~std::size_t{1};
  std::uint64_t head = head_.load(std::memory_order_relaxed);
  std::size_t offset = static_cast<std::size_t>(head % kQueueBytes);
  const std::size_t toEnd = kQueueBytes - offset;
  const std::size_t needed = toEnd < entry ? toEnd + entry : entry;
  while (kQueueBytes - (head - tailSeen_) < needed) {
    tailSeen_ = tail_.load(std::memory_order_acquire);
    if (kQueueBytes - (head - tailSeen_) >= needed) break;
    std::unique_lock<std::mutex> lock(lock_);
    programWaits_ = true;
    work_.notify_one();
    progress_.wait_for(lock, kRoomWait);
    programWaits_ = false;
  }
  if (toEnd < entry) {
    std::memcpy(queue_ + offset, &kWrap, kLengthBytes);
    head += toEnd;
    offset = 0;
  }
  const auto length = static_cast<std::uint16_t>(line.size());
  std::memcpy(queue_ + offset, &length, kLengthBytes);
  std::memcpy(queue_ + offset + kLengthBytes, line.data(), line.size());
  // Not sequentially consistent: a full barrier per line would hold the program until the
  // line's bytes left its store buffer. A wake-up that the race misses costs one nap at most.
  head_.store(head + entry, std::memory_order_release);
  handedSinceWake_ += needed;
  if (handedSinceWake_ >= kWakeBytes && napping_) {
    handedSinceWake_ = 0;
    { const std::lock_guard<std::mutex> lock(lock_); }
    work_.notify_one();
  }
}

void LinePainter::settle() {
  if (!painting_) return;
  {
    std::unique_lock<std::mutex> lock(lock_);
    settling_ = true;
    work_.notify_one();
    progress_.wait(lock, [this] { return !active_; });
  }
  terminal_.takeSignalsHere(true);
  painting_ = false;
  handedSinceWake_ = 0;
}

void LinePainter::tellProgramOfRoom() {
  if (!programWaits_) return;
  { const std::lock_guard<std::mutex> lock(lock_); }
  progress_.notify_all();
}

void LinePainter::quitSoon() {
  settle();
  {
    const std::lock_guard<std::mutex> lock(lock_);
    quit_ = true;
  }
  work_.notify_one();
}

bool LinePainter::paintQueued() {
  const std::uint64_t head = head_.load(std::memory_order_acquire);
  std::uint64_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head) return false;
  std::uint64_t given = tail;
  while (tail < head) {
    if (tail - given >= kRoomBytes) {
      tail_.store(tail, std::memory_order_release);
      given = tail;
      tellProgramOfRoom();
    }
    const std::size_t offset = static_cast<std::size_t>(tail % kQueueBytes);
    std::uint16_t length = 0;
    std::memcpy(&length, queue_ + offset, kLengthBytes);
    if (length == kWrap) {
      tail += kQueueBytes - offset;
      continue;
    }
    try {
      paint_(std::string_view(queue_ + offset + kLengthBytes, length));
    } catch (...) {
      // As on the program's own thread: the line is lost, the next one is painted.
    }
    tail += (kLengthBytes + length + 1) & ~std::size_t{1};
  }
  tail_.store(tail, std::memory_order_release);
  try {
    present_();
  } catch (...) {
  }
  tellProgramOfRoom();
  return true;
}

void LinePainter::run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    work_.wait(lock, [this] { return quit_ || active_; });
    if (quit_) return;
    lock.unlock();
    terminal_.takeSignalsHere(true);
    for (;;) {
      if (paintQueued()) continue;
      lock.lock();
      if (settling_ && head_ == tail_) break;
      // A program that began to wait for room after the last painting missed its word.
      if (programWaits_) progress_.notify_all();
      napping_ = true;
      // A program waiting for room has filled the queue, so it wakes the painter too.
      work_.wait_for(lock, kNap,
                     [this] { return settling_ || quit_ || head_ - tail_ >= kWakeBytes; });
      napping_ = false;
      lock.unlock();
    }
    terminal_.takeSignalsHere(false);
    active_ = false;
    settling_ = false;
    progress_.notify_all();
  }
}

}  // namespace quilmar
