#include "platform/concurrency/background_pool.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/base/error.h"
#include "platform/log/logger.h"

namespace vf::concurrency {
namespace {

tbb::task_arena& pool() {
  static tbb::task_arena arena(tbb::task_arena::automatic);
  return arena;
}

// The jobs enqueued and not yet returned. Never destroyed: a job may end while the process
// runs its exit handlers.
struct JobCount {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
};
JobCount& jobCount() {
  static auto* const count = new JobCount;
  return *count;
}

// The pool's job: the work in place (as small as the work's own std::function), moved out when
// it runs, so that once it has run the pool holds nothing of it that could outlive the process;
// the count falls after the work and its captures are gone. The pool calls its jobs as const.
struct CountedJob {
  mutable std::function<void()> work;
  JobCount* count;

  void operator()() const {
    struct Leave {
      JobCount& count;
      ~Leave() {
        const std::lock_guard lock(count.mutex);
        if (--count.running == 0) count.ended.notify_all();
      }
    } leave{*count};
    const std::function<void()> owned = std::move(work);
    owned();
  }
};

}  // namespace

namespace detail {

void enqueueOnPool(std::function<void()> job) {
  JobCount& count = jobCount();
  {
    const std::lock_guard lock(count.mutex);
    ++count.running;
  }
  pool().enqueue(CountedJob{std::move(job), &count});
}

void parallelForChunks(std::size_t count,
                       const std::function<void(std::size_t, std::size_t)>& chunk) {
  if (count == 0) return;
  pool().execute([&] {
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, count),
        [&](const tbb::blocked_range<std::size_t>& range) { chunk(range.begin(), range.end()); });
  });
}

}  // namespace detail

void produceAndRun(std::size_t inFlight, const std::function<void(const SpawnJob&)>& produce) {
  pool().execute([&] {
    tbb::task_group group;
    std::atomic<std::size_t> running{0};
    const SpawnJob spawn = [&](std::function<void()> job) {
      if (running.load() >= inFlight) {
        job();
        return;
      }
      ++running;
      group.run([&running, job = std::move(job)] {
        struct Leave {
          std::atomic<std::size_t>& running;
          ~Leave() { --running; }
        } leave{running};
        job();
      });
    };
    try {
      produce(spawn);
    } catch (...) {
      group.cancel();
      try {
        group.wait();
      } catch (...) {
        // The producer's exception is the one reported.
      }
      throw;
    }
    group.wait();
  });
}

void runInBackground(std::function<void()> work) {
  detail::enqueueOnPool([work = std::move(work)] {
    try {
      work();
    } catch (...) {
      log::Logger("com.tallowbrook.vistaform", "concurrency")
          .fault("background work failed: " + localizedDescription(std::current_exception()));
    }
  });
}

int poolConcurrency() {
  return pool().max_concurrency();
}

bool waitForBackgroundWork(std::chrono::milliseconds bound) {
  JobCount& count = jobCount();
  std::unique_lock lock(count.mutex);
  return count.ended.wait_for(lock, bound, [&] { return count.running == 0; });
}

}  // namespace vf::concurrency
