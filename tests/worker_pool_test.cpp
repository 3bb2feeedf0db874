// The shared pool of threads that large reads divide their work among.

#include "1_platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolTest, RunsEveryTaskOnceAndWaitsForAll) {
  WorkerPool pool(3);
  // The counts run from no task at all, where Run must simply return, through fewer tasks than the
  // pool's 3 to many more.
  for (const std::size_t count : {0, 1, 2, 4, 9, 40}) {
    std::vector<std::atomic<int>> runs(count);
    pool.Run(count, [&](std::size_t k) {
      std::this_thread::yield();
      ++runs[k];
    });
    // Read straight after Run, so a task still pending would show as 0 and a repeated one as 2.
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k].load(), 1) << k << " of " << count;
  }
}

TEST(WorkerPoolTest, ThrowsTheFirstFailureOnceEveryTaskHasRun) {
  WorkerPool pool(2);
  std::atomic<int> runs{0};
  // Tasks 1, 3 and 5 throw, yet all 6 must be counted: a failure cancels nothing and reaches the
  // caller afterwards.
  EXPECT_THROW(pool.Run(6,
                        [&](std::size_t k) {
                          ++runs;
                          if (k % 2 == 1) throw std::runtime_error("task failed");
                        }),
               std::runtime_error);
  EXPECT_EQ(runs.load(), 6);
  // The pool still works afterwards.
  runs = 0;
  pool.Run(3, [&](std::size_t) { ++runs; });
  EXPECT_EQ(runs.load(), 3);
}

TEST(WorkerPoolTest, CallersOnSeveralThreadsShareOnePool) {
  WorkerPool pool(2);
  std::atomic<int> runs{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      // Runs from different callers overlap, and the total of 1000 shows that none loses or
      // repeats tasks.
      for (int round = 0; round < 50; ++round) pool.Run(5, [&](std::size_t) { ++runs; });
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(runs.load(), 4 * 50 * 5);
}

}  // namespace
