#pragma once
// A queue with its own worker thread (or threads), apart from the background pool: jobs that
// wait for pool work (a thumbnail waiting for its load) run here, so they can never hold the
// pool threads that work needs.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/concurrency/future.h"

namespace vf::concurrency {

class SerialQueue {
 public:
  // With one worker (the default) jobs run one after another in submission order. `name`
  // names the worker threads (the first 15 bytes show in ps and debuggers).
  explicit SerialQueue(std::string name, std::size_t workerCount = 1);
  // Runs the jobs already submitted, then stops the workers.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  template <typename F>
  auto submit(F&& work) -> Future<std::invoke_result_t<std::decay_t<F>&>> {
    using T = std::invoke_result_t<std::decay_t<F>&>;
    auto promise = std::make_shared<Promise<T>>();
    Future<T> future = promise->future();
    auto job = std::make_shared<std::decay_t<F>>(std::forward<F>(work));
    enqueue([promise, job] { promise->setResult(captureResult(*job)); });
    return future;
  }

 private:
  void enqueue(std::function<void()> job);
  void runWorker();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vf::concurrency
