#pragma once
// The one shared pool of background threads (a oneTBB task arena). Loaders move their work
// here; a thumbnail request that waits for a load runs on a SerialQueue instead, so it can
// never take a pool thread from the load it waits for.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/concurrency/future.h"

namespace vf::concurrency {

namespace detail {
void enqueueOnPool(std::function<void()> job);
void parallelForChunks(std::size_t count,
                       const std::function<void(std::size_t, std::size_t)>& chunk);
}  // namespace detail

// Runs `work` on the pool; its value or exception arrives through the future.
template <typename F>
auto async(F&& work) -> Future<std::invoke_result_t<std::decay_t<F>&>> {
  using T = std::invoke_result_t<std::decay_t<F>&>;
  auto promise = std::make_shared<Promise<T>>();
  Future<T> future = promise->future();
  struct Task {
    std::shared_ptr<Promise<T>> promise;
    std::decay_t<F> work;
  };
  // The pool's job holds one pointer (small enough for std::function to keep in place) and
  // lets go of the work and its captures before the result is delivered: once the future is
  // ready, the worker holds nothing of the job, however soon the process ends.
  auto task = std::make_shared<Task>(Task{std::move(promise), std::forward<F>(work)});
  detail::enqueueOnPool([task]() mutable {
    auto owned = std::move(task);
    auto result = captureResult(owned->work);
    auto delivery = std::move(owned->promise);
    owned.reset();
    delivery->setResult(std::move(result));
  });
  return future;
}

// Calls body(i) for every i in [0, count) on the pool, and returns when all calls have. The
// calling thread joins in, so this is the way to run child work from a pool thread. The
// first exception is rethrown here once the calls under way have stopped.
template <typename Body>
void parallelFor(std::size_t count, Body&& body) {
  if (count == 1) {  // nothing to share: no trip through the pool
    body(std::size_t{0});
    return;
  }
  detail::parallelForChunks(count, [&body](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      body(i);
  });
}

// Runs body(begin, end) over [0, count) in blocks of `blockSize` (the last may be shorter), on
// the pool when there are several and on the calling thread when there is one.
template <typename Body>
void parallelForBlocks(std::size_t count, std::size_t blockSize, Body&& body) {
  const std::size_t blocks = (count + blockSize - 1) / blockSize;
  parallelFor(blocks,
              [&](std::size_t b) { body(b * blockSize, std::min(count, (b + 1) * blockSize)); });
}

// Jobs started one at a time while the caller goes on making more: `produce(spawn)` runs on the
// calling thread inside the pool and each `spawn(job)` starts `job` there. Returns when
// `produce` and every job have returned. At most `inFlight` jobs wait or run at once; past that
// `spawn` runs the job itself, so a producer faster than the pool holds a bounded amount of
// work. The first exception is rethrown once every job started has stopped.
using SpawnJob = std::function<void(std::function<void()>)>;
void produceAndRun(std::size_t inFlight, const std::function<void(const SpawnJob&)>& produce);

// Runs `work` on the pool with nobody waiting; an exception it throws is logged.
void runInBackground(std::function<void()> work);

// How many threads the pool runs work on at most.
int poolConcurrency();

// Waits until every job started with async() or runInBackground() has returned (its result
// delivered), for at most `bound`; answers whether they all have. A process that ends while a
// job still runs may tear down what the job is about to touch: test programs call this before
// they take down their queues.
bool waitForBackgroundWork(std::chrono::milliseconds bound);

}  // namespace vf::concurrency
