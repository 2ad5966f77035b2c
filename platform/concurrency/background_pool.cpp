#include "platform/concurrency/background_pool.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <exception>
#include <new>

#include "platform/base/error.h"
#include "platform/log/logger.h"

namespace vf::concurrency {
namespace {

// The arena, and at exit an end to its work: the handle's finalize waits until the worker
// threads have finished and released their jobs, so a program that returns right after a
// future's result never leaves a worker holding one (which leak checkers would report).
struct Pool {
  tbb::task_scheduler_handle handle{tbb::attach{}};
  tbb::task_arena arena{tbb::task_arena::automatic};

  ~Pool() {
    arena.terminate();
    (void)tbb::finalize(handle, std::nothrow);
  }
};

tbb::task_arena& pool() {
  static Pool shared;
  return shared.arena;
}

}  // namespace

namespace detail {

void enqueueOnPool(std::function<void()> job) {
  pool().enqueue(std::move(job));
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

}  // namespace vf::concurrency
