#include "platform/concurrency/background_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/concurrency/main_queue.h"

namespace vf::concurrency {
namespace {

using namespace std::chrono_literals;

TEST(Async, RunsOffTheCallingThreadAndCarriesExceptions) {
  const auto caller = std::this_thread::get_id();
  auto where = async([] { return std::this_thread::get_id(); });
  EXPECT_NE(where.get(), caller);

  auto failing = async([]() -> int { throw std::invalid_argument("bad header"); });
  try {
    failing.get();
    FAIL() << "expected the job's exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "bad header");  // the same exception, not a copy of its text
  }

  std::atomic<bool> ran{false};
  auto done = async([&] { ran = true; });
  done.get();
  EXPECT_TRUE(ran);
}

TEST(Async, ResultReachesTheMainQueue) {
  ManualMainQueue queue;
  int received = 0;
  async([] { return 21 * 2; }).then(queue, [&](Result<int> r) { received = r.value(); });
  EXPECT_TRUE(queue.drainUntil([&] { return received != 0; }, 30s));
  EXPECT_EQ(received, 42);
}

TEST(ParallelFor, VisitsEveryIndexOnce) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{10007}}) {
    std::vector<std::atomic<int>> visits(count);
    parallelFor(count, [&](std::size_t i) { ++visits[i]; });
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(visits[i].load(), 1) << i;
  }
}

TEST(ParallelFor, RethrowsTheFirstException) {
  std::atomic<int> calls{0};
  EXPECT_THROW(parallelFor(1000,
                           [&](std::size_t i) {
                             ++calls;
                             if (i == 500) throw std::runtime_error("corrupt chunk");
                           }),
               std::runtime_error);
  EXPECT_GE(calls.load(), 1);
}

TEST(ParallelFor, NestsInsidePoolWorkWithoutBlockingIt) {
  // Many loads at once, each running child work: more than the pool has threads.
  const int loads = poolConcurrency() * 4;
  std::vector<Future<long>> futures;
  for (int load = 0; load < loads; ++load) {
    futures.push_back(async([] {
      std::atomic<long> sum{0};
      parallelFor(100, [&](std::size_t i) { sum += static_cast<long>(i); });
      return sum.load();
    }));
  }
  for (auto& future : futures) {
    ASSERT_TRUE(future.waitFor(60s));
    EXPECT_EQ(future.get(), 4950);
  }
}

TEST(RunInBackground, RunsWithNobodyWaiting) {
  Promise<void> finished;
  Future<void> done = finished.future();
  runInBackground([&finished] { finished.setValue(); });
  EXPECT_TRUE(done.waitFor(30s));
  // A failing job is logged, not thrown anywhere.
  runInBackground([] { throw std::runtime_error("ignored"); });
}

}  // namespace
}  // namespace vf::concurrency
