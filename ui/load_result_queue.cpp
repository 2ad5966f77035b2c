#include "ui/load_result_queue.h"

namespace vf {
namespace {

ClosableMainQueue& processQueue() {
  // Never destroyed: pool threads may still post while the process exits.
  static auto* instance = new ClosableMainQueue;
  return *instance;
}

}  // namespace

void ClosableMainQueue::post(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();
    return;  // `work` goes with this frame
  }
  (target_ ? *target_ : concurrency::MainQueue::shared()).post(std::move(work));
}

void ClosableMainQueue::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
}

concurrency::MainQueue& loadResultQueue() {
  return processQueue();
}

void shutDownLoadResultQueue() {
  processQueue().close();
}

}  // namespace vf
