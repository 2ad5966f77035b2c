/*
 * Keeps the process-wide main queue, a queue drained by hand, and the test for the main thread.
 * Any thread may post to the manual queue; its work runs on whichever thread calls drain() or
 * drainUntil(). Until setShared() installs a queue, or after it is given null, shared() answers a
 * manual one that runs nothing until drained.
 */
#include "platform/concurrency/main_queue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/log/logger.h"

namespace vf::concurrency {
namespace {

std::atomic<MainQueue*> sharedQueue{nullptr};

// The marked thread, published once through the flag.
std::atomic<bool> mainThreadMarked{false};
std::thread::id markedMainThread;
std::once_flag markOnce;

}  // namespace

MainQueue& MainQueue::shared() {
  if (MainQueue* queue = sharedQueue.load(std::memory_order_acquire)) return *queue;
  static ManualMainQueue fallback;
  return fallback;
}

void MainQueue::setShared(MainQueue* queue) {
  sharedQueue.store(queue, std::memory_order_release);
}

void ManualMainQueue::post(std::function<void()> work) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(work));
  }
  posted_.notify_all();
}

// Each job is taken out under the lock but run outside it, so it may post again; what it posts
// runs in this same drain and is counted.
std::size_t ManualMainQueue::drain() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (pending_.empty()) return ran;
      work = std::move(pending_.front());
      pending_.pop_front();
    }
    ++ran;
    work();
  }
}

bool ManualMainQueue::drainUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds timeout) {
  // One deadline covers all rounds, so a steady flow of posts doesn't restart the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    drain();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a post ends this wait early: a condition that turns true without one is noticed at the
    // deadline.
    if (!posted_.wait_until(lock, deadline, [this] { return !pending_.empty(); })) {
      // drain() takes the same non-recursive mutex, so it must be released first.
      lock.unlock();
      drain();
      return done();
    }
  }
}

std::size_t ManualMainQueue::pendingCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

bool isMainThread() {
  if (mainThreadMarked.load(std::memory_order_acquire)) {
    return std::this_thread::get_id() == markedMainThread;
  }
  // On Linux the thread that started the process has the process's id as its thread id.
  return ::syscall(SYS_gettid) == ::getpid();
}

void markMainThread() {
  std::call_once(markOnce, [] {
    // The id is written before the release store, so a thread that sees the flag also sees the id.
    // Later calls change nothing.
    markedMainThread = std::this_thread::get_id();
    mainThreadMarked.store(true, std::memory_order_release);
  });
}

void assertMainThread(std::string_view where) {
  if (isMainThread()) return;
  log::Logger("com.tallowbrook.vistaform", "concurrency")
      .fault(std::string(where) + " must run on the main thread");
#ifndef NDEBUG
  std::abort();
#endif
}

}  // namespace vf::concurrency
