#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/terminal.h"

namespace quilmar {

// Lays printable lines onto the screen and brings the terminal up to date on a thread of its
// own, so that the program goes on converting meanwhile. The program hands each line over
// (one copy into a queue); the painter takes the lines in order, `paint` each, and `present`s
// what it painted. While it has lines the painter is the only one drawing, and the handed-back
// signals are taken on its thread, so that a hand-back still finds the terminal's output
// between two whole appends; settle() waits until every line handed over is painted and
// presented, and gives the screen, the terminal and the signals back to the program.
class LinePainter {
 public:
  // The longest line that is handed over; a longer one is the program's to paint.
  static constexpr std::size_t kLongestLine = 1024;

  // Nothing when no thread could be started.
  static std::unique_ptr<LinePainter> start(platform::Terminal& terminal,
                                            std::function<void(std::string_view)> paint,
                                            std::function<void()> present);
  ~LinePainter();
  LinePainter(const LinePainter&) = delete;
  LinePainter& operator=(const LinePainter&) = delete;

  // Queues a line of at most kLongestLine bytes; waits while the queue is full.
  void hand(std::string_view line);
  // Returns once everything handed over is painted and presented; the program draws again.
  void settle();
  // Settles, and lets the painter's thread end while the program goes on with its own end;
  // nothing is handed over after this. The destructor joins it.
  void quitSoon();

 private:
  LinePainter(platform::Terminal& terminal, std::function<void(std::string_view)> paint,
              std::function<void()> present);
  void run();
  // Paints the lines queued so far; false when there were none.
  bool paintQueued();
  // A program waiting for room in the queue looks again.
  void tellProgramOfRoom();

  platform::Terminal& terminal_;
  std::function<void(std::string_view)> paint_;
  std::function<void()> present_;

  // The queue: each line its length (two bytes) and its bytes, whole, from where the last one
  // ended, or from the start when it does not fit before the end (a length of kWrap says so).
  // What each thread writes often has a cache line of its own.
  static constexpr std::size_t kQueueBytes = 128 * 1024;
  static constexpr std::uint16_t kWrap = 0xFFFF;
  static constexpr std::size_t kCacheLine = 64;
  alignas(kCacheLine) char queue_[kQueueBytes];
  alignas(kCacheLine) std::atomic<std::uint64_t> head_{0};  // the program's: written up to here
  std::uint64_t tailSeen_ = 0;  // the program's last look at tail_
  std::uint64_t handedSinceWake_ = 0;
  bool painting_ = false;  // the program's view: lines went over since the last settle
  alignas(kCacheLine) std::atomic<std::uint64_t> tail_{0};  // the painter's: painted up to here
  alignas(kCacheLine) std::atomic<bool> napping_{false};
  std::atomic<bool> programWaits_{false};

  std::mutex lock_;
  std::condition_variable work_;      // for the painter
  std::condition_variable progress_;  // for the program
  bool active_ = false;    // under lock_: the painter has the screen
  bool settling_ = false;  // under lock_: the program asks for the screen back
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace quilmar
