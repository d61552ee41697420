// Numbered jobs made on threads of their own and taken one after the other, in order, on the
// calling thread; the calling thread makes them itself where no thread can be started.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quilmar::prep {

// The CPUs this process may run on, at least 1.
std::size_t usableCpus();

class OrderedJobs {
 public:
  // `make(job)` fills the job's slot (job % ahead) and throws nothing; at most `ahead` jobs are
  // made and not yet taken. The threads hold the ending signals, which stay the calling
  // thread's.
  OrderedJobs(std::size_t count, std::size_t threads, std::size_t ahead,
              std::function<void(std::size_t)> make);
  ~OrderedJobs();  // waits for the threads
  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;

  // The next job in order, once made; its slot is the caller's until the following call.
  std::size_t next();
  std::size_t threads() const { return threads_.size(); }

 private:
  void work();

  std::size_t count_;
  std::size_t ahead_;
  std::function<void(std::size_t)> make_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> made_;     // by slot
  std::size_t started_ = 0;    // jobs handed to a thread
  std::size_t taken_ = 0;      // jobs given by next()
  std::size_t released_ = 0;   // jobs whose slots the caller gave back
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quilmar::prep
