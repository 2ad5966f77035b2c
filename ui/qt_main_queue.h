#pragma once
// The main queue of a Qt application: work posted from any thread runs on the GUI thread's
// event loop, in posting order. Make it on the GUI thread once the QApplication exists and
// install it with concurrency::MainQueue::setShared().

#include <QObject>
#include <functional>

#include "platform/concurrency/main_queue.h"

namespace vf {

class QtMainQueue final : public concurrency::MainQueue {
 public:
  // Also marks the calling thread as the main thread.
  QtMainQueue();
  ~QtMainQueue() override;
  QtMainQueue(const QtMainQueue&) = delete;
  QtMainQueue& operator=(const QtMainQueue&) = delete;

  // Work posted after the queue is destroyed is dropped with its receiver.
  void post(std::function<void()> work) override;

 private:
  QObject receiver_;  // lives on the GUI thread; queued calls run in its thread
};

}  // namespace vf
