/*
 * Exercises the background pool: single jobs whose results come back through futures, index loops
 * and producer loops that spread work over threads, and jobs nobody waits for. Results are
 * gathered in atomics because the jobs run on other threads, and they are read after a get(), a
 * wait or the blocking call has returned. Several tests start more work than the pool has threads,
 * with generous time limits so that a deadlock shows up as a failure.
 */
#include "platform/concurrency/background_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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
  // Zero must call the body not at all, one is the smallest real loop, and 10007 is prime, so an
  // even split into several equal chunks is impossible and a lost or repeated remainder would
  // show.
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
  // Only a lower bound can be checked: index 500 has to run for the throw to happen, but how many
  // other indices ran by then depends on scheduling.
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
    // The indices 0 to 99 add up to 100 * 99 / 2 = 4950.
    EXPECT_EQ(future.get(), 4950);
  }
}

TEST(ProduceAndRun, RunsEveryJobWithABoundedNumberInFlight) {
  constexpr std::size_t kInFlight = 3;
  std::vector<std::atomic<int>> runs(2000);
  std::atomic<std::size_t> running{0};
  std::atomic<std::size_t> most{0};
  produceAndRun(kInFlight, [&](const SpawnJob& spawn) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      spawn([&, i] {
        const std::size_t now = ++running;
        // Raises the recorded maximum without a lock. When the exchange fails, it reloads seen
        // with the current maximum, and the loop ends once that is at least now. For example, with
        // now = 3 and seen = 2, another job storing 3 first makes the exchange fail, seen becomes
        // 3, and nothing is left to do.
        for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        ++runs[i];
        --running;
      });
    }
  });
  for (std::size_t i = 0; i < runs.size(); ++i)
    ASSERT_EQ(runs[i].load(), 1) << i;
  // The spawned jobs, and the one the producer runs itself past the bound.
  EXPECT_LE(most.load(), kInFlight + 1);
}

TEST(ProduceAndRun, RethrowsOnceTheJobsHaveStopped) {
  std::atomic<int> finished{0};
  EXPECT_THROW(produceAndRun(4,
                             [&](const SpawnJob& spawn) {
                               for (int i = 0; i < 8; ++i) {
                                 spawn([&] {
                                   std::this_thread::sleep_for(2ms);
                                   ++finished;
                                 });
                               }
                               // Thrown after all eight spawn calls, twice the bound of four, so
                               // jobs may still be asleep when the producer fails. They hold a
                               // reference to finished, which is why the call must not return
                               // before they have stopped.
                               throw std::runtime_error("truncated member");
                             }),
               std::runtime_error);
  const int seen = finished.load();
  // Ten times the sleep of one job, so a job left running would have time to raise the count.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(finished.load(), seen) << "no job runs after the exception is rethrown";
  EXPECT_THROW(
      produceAndRun(4, [](const SpawnJob& spawn) { spawn([] { throw std::logic_error("job"); }); }),
      std::logic_error);
}

TEST(ProduceAndRun, RunsFromEveryPoolThreadAtOnce) {
  // More producers than the pool has threads, each spawning jobs: none may wait for a thread.
  const int loads = poolConcurrency() * 2;
  std::vector<Future<int>> futures;
  for (int load = 0; load < loads; ++load) {
    futures.push_back(async([] {
      std::atomic<int> sum{0};
      produceAndRun(2, [&](const SpawnJob& spawn) {
        for (int i = 1; i <= 100; ++i)
          spawn([&sum, i] { sum += i; });
      });
      return sum.load();
    }));
  }
  for (auto& future : futures) {
    ASSERT_TRUE(future.waitFor(60s));
    // The numbers 1 to 100 add up to 100 * 101 / 2 = 5050.
    EXPECT_EQ(future.get(), 5050);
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

TEST(WaitForBackgroundWork, ReturnsOnceEveryJobHasDeliveredAndItsCapturesAreGone) {
  // The pool is shared by the whole process, so unfinished jobs of other tests would otherwise be
  // counted in the waits below.
  EXPECT_TRUE(waitForBackgroundWork(30s));  // what earlier tests left
  Promise<void> gate;
  Future<void> opened = gate.future();
  auto witness = std::make_shared<int>(0);
  std::weak_ptr<int> captured = witness;
  std::atomic<bool> delivered{false};
  // Moving the witness makes the job its sole owner. The weak pointer therefore expires when the
  // job's captures are destroyed, which is a separate event from the result becoming ready.
  Future<int> result = async([opened = std::move(opened), witness = std::move(witness)]() mutable {
    opened.get();
    return 7;
  });
  runInBackground([&delivered] { delivered = true; });
  // The job waits at its gate: the wait runs out.
  EXPECT_FALSE(waitForBackgroundWork(20ms));
  gate.setValue();
  EXPECT_TRUE(waitForBackgroundWork(30s));
  EXPECT_TRUE(delivered);
  // Asked before get(), which uses up the future.
  EXPECT_TRUE(result.isReady());
  EXPECT_TRUE(captured.expired());
  EXPECT_EQ(result.get(), 7);
}

}  // namespace
}  // namespace vf::concurrency
