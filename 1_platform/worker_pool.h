#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads kept waiting for short pieces of work that one caller splits
// and waits for, such as the parts of a large catalog being read: starting a
// thread costs more than reading a part of most catalogs.
class WorkerPool {
 public:
  // The pool the whole program shares: its threads start on first use, one
  // fewer than the processor has cores and at most `kMostThreads`, and live
  // until the program ends.
  static WorkerPool& Shared();
  static constexpr std::size_t kMostThreads = 7;

  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // How many pieces of work can run at once: the pool's threads and the
  // caller.
  std::size_t Width() const { return threads_.size() + 1; }

  // Runs `task(0)` ... `task(count - 1)` and returns once all have returned,
  // task 0 on the calling thread and the others on the pool's threads as they
  // come free (so with `count` above Width() some wait their turn). When a
  // task throws, the others still run, and the first exception is rethrown
  // here. Tasks may not call Run on the same pool.
  void Run(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable work_done_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
