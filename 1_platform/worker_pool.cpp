/*
 * Runs numbered tasks on a fixed set of threads and on the caller. Run queues tasks 1 and up, does
 * task 0 itself, then helps empty the queue until its own tasks are done. One mutex guards the
 * queue, the stop flag and each Run's count of unfinished tasks.
 */
#include "1_platform/worker_pool.h"

#include <algorithm>

// With 4 cores this starts 3 threads, with 16 it starts 7; a core count reported as 0 still gives
// 1.
WorkerPool& WorkerPool::Shared() {
  // Never destroyed: work may still be asked for while statics are being
  // torn down, and threads waiting for work keep nothing from ending.
  static WorkerPool* const pool = new WorkerPool(
      std::min<std::size_t>(kMostThreads, std::max(2u, std::thread::hardware_concurrency()) - 1));
  return *pool;
}

WorkerPool::WorkerPool(std::size_t threads) {
  for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  std::vector<std::exception_ptr> failures(count);
  const auto attempt = [&](std::size_t k) {
    try {
      task(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::size_t left = count - 1;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t k = 1; k < count; ++k)
      queue_.push_back([&, k] {
        attempt(k);
        // Counted under the mutex because the caller, on seeing zero, returns and ends the locals
        // this job refers to.
        const std::lock_guard<std::mutex> done(mutex_);
        if (--left == 0) work_done_.notify_all();
      });
  }
  if (count > 2)
    work_ready_.notify_all();
  else if (count == 2)
    work_ready_.notify_one();
  attempt(0);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // With no thread of its own free, the caller takes queued work itself.
    while (left > 0) {
      if (!queue_.empty()) {
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        // The job locks the same mutex to count itself done, so holding it here would deadlock.
        lock.unlock();
        job();
        lock.lock();
        continue;
      }
      work_done_.wait(lock);
    }
  }
  // Read by index: should tasks 3 and 1 both throw, task 1's exception is rethrown, whichever came
  // earlier.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
