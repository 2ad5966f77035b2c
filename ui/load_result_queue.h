#pragma once
// Where loads post their outcomes. A load cannot be cancelled and may finish after its window
// and even the application's event loop are gone; its outcome would then be posted from a pool
// thread into a main queue that no longer exists. The load result queue forwards to the
// process's main queue until the application shuts it down, and drops what is posted after.

#include <functional>
#include <mutex>

#include "platform/concurrency/main_queue.h"

namespace vf {

// A queue that forwards to another until closed. A post in progress completes before close()
// returns; later posts are dropped (with their work, on the posting thread).
class ClosableMainQueue final : public concurrency::MainQueue {
 public:
  // Null: the process's queue, concurrency::MainQueue::shared(), as it is at each post.
  explicit ClosableMainQueue(concurrency::MainQueue* target = nullptr) : target_(target) {}

  void post(std::function<void()> work) override;
  void close();

 private:
  std::mutex mutex_;
  concurrency::MainQueue* target_;
  bool closed_ = false;
};

// The queue every content model posts to; it lives as long as the process.
concurrency::MainQueue& loadResultQueue();

// Closes loadResultQueue(). Call it before the process's main queue is destroyed.
void shutDownLoadResultQueue();

}  // namespace vf
