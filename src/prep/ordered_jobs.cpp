/*
 * Worker threads claim job numbers under one mutex, while next() hands the finished jobs out in
 * order. Slots form a ring of `ahead` entries, and one condition variable announces finished jobs,
 * released slots and stopping. next() may be called at most `count` times; with threads running, a
 * further call would wait forever.
 */
#include "prep/ordered_jobs.h"

#include <sched.h>

#include <system_error>

#include "prep/ending_signals.h"

namespace quilmar::prep {

std::size_t usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::size_t>(count) : 1;
}

OrderedJobs::OrderedJobs(std::size_t count, std::size_t threads, std::size_t ahead,
                         std::function<void(std::size_t)> make)
    : count_(count), ahead_(ahead), make_(std::move(make)), made_(ahead, false) {
  const EndingSignalsHeld held;  // in the threads too, which start with the mask
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // the threads there are do the work; with none, next() does
    }
  }
}

OrderedJobs::~OrderedJobs() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void OrderedJobs::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      // With ahead 4 and released 3, jobs up to 6 may start; job 6 reuses the slot of job 2.
      return stopping_ || started_ == count_ || started_ < released_ + ahead_;
    });
    if (stopping_ || started_ == count_) return;
    const std::size_t job = started_++;
    // Unlocked so that jobs run in parallel; they may finish out of order.
    lock.unlock();
    make_(job);
    lock.lock();
    made_[job % ahead_] = true;
    changed_.notify_all();
  }
}

std::size_t OrderedJobs::next() {
  std::unique_lock lock(mutex_);
  const std::size_t job = taken_++;
  if (job > 0) {
    // The flag is cleared before the slot is released, or the old one would pass for job - 1 +
    // ahead being made.
    made_[(job - 1) % ahead_] = false;
    released_ = job;
    changed_.notify_all();
  }
  if (threads_.empty()) {
    lock.unlock();
    make_(job);
    return job;
  }
  changed_.wait(lock, [this, job] { return made_[job % ahead_]; });
  return job;
}

}  // namespace quilmar::prep
