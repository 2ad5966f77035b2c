#pragma once
// The main (GUI) thread's work queue, and which thread is the main thread. The Qt layer posts
// through the event loop; tests use ManualMainQueue and run posted work by hand.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

namespace vf::concurrency {

class MainQueue {
 public:
  virtual ~MainQueue() = default;

  // Runs `work` later on the main thread. Callable from any thread.
  virtual void post(std::function<void()> work) = 0;

  // The process's queue. Until setShared() names one, a ManualMainQueue that nothing drains
  // by itself.
  static MainQueue& shared();
  // The queue must outlive its use; null restores the default.
  static void setShared(MainQueue* queue);
};

// A queue that holds posted work until drain() runs it on the calling thread.
class ManualMainQueue final : public MainQueue {
 public:
  void post(std::function<void()> work) override;

  // Runs posted work, including work posted meanwhile, until none is left; answers how many
  // items ran. An exception from an item leaves drain() and the rest stays queued.
  std::size_t drain();

  // Drains as work arrives until `done()` holds or `timeout` passes; answers `done()`.
  bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  std::size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> pending_;
};

// True on the main thread: the first thread that called markMainThread(), or, before any did,
// the thread that started the process.
bool isMainThread();
void markMainThread();

// Off the main thread: logs a fault naming `where`, and in debug builds aborts.
void assertMainThread(std::string_view where);

}  // namespace vf::concurrency
