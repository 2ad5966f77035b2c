/*
 * Turns each post into a queued call on the receiver, so even GUI-thread posts wait for the event
 * loop.
 */
#include "ui/qt_main_queue.h"

#include <QMetaObject>
#include <utility>

namespace vf {

QtMainQueue::QtMainQueue() {
  concurrency::markMainThread();
}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::post(std::function<void()> work) {
  QMetaObject::invokeMethod(&receiver_, std::move(work), Qt::QueuedConnection);
}

}  // namespace vf
