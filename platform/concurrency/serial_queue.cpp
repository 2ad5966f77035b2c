/*
 * Worker threads take jobs from one shared deque in submission order and run them outside the
 * lock, so a job may itself submit more. The destructor only raises a flag; workers leave once the
 * deque is empty.
 */
#include "platform/concurrency/serial_queue.h"

#include <pthread.h>

#include <algorithm>

namespace vf::concurrency {

SerialQueue::SerialQueue(std::string name, std::size_t workerCount) {
  // Linux rejects a thread name longer than 15 bytes, so an uncut one would not be set.
  const std::string threadName = name.substr(0, 15);
  workerCount = std::max<std::size_t>(workerCount, 1);
  workers_.reserve(workerCount);
  for (std::size_t i = 0; i < workerCount; ++i) {
    workers_.emplace_back([this, threadName] {
      ::pthread_setname_np(::pthread_self(), threadName.c_str());
      runWorker();
    });
  }
}

SerialQueue::~SerialQueue() {
  {
    // Without the lock, a worker between its check and its sleep could miss the wake-up.
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

void SerialQueue::enqueue(std::function<void()> job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SerialQueue::runWorker() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();  // captureResult keeps exceptions inside the job's future
  }
}

}  // namespace vf::concurrency
