/*
 * Tests that work posted to the main queue from another thread runs on the GUI thread, in posting
 * order, and only when the event loop turns. Both tests drive the loop themselves with
 * processEvents, so they need an application object to exist already.
 */
#include "ui/qt_main_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>
#include <vector>

namespace vf {
namespace {

TEST(QtMainQueueTest, RunsWorkFromOtherThreadsOnTheGuiThreadInOrder) {
  QtMainQueue queue;
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<int> order;
  bool allOnGui = true;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      // The index is captured by value because the closure runs long after the loop variable has
      // gone.
      queue.post([&, i] {
        order.push_back(i);
        allOnGui = allOnGui && std::this_thread::get_id() == gui;
      });
    }
  });
  worker.join();
  EXPECT_TRUE(order.empty());  // nothing runs before the event loop turns
  QElapsedTimer timer;
  timer.start();
  // Turns the loop until all five items have run, with a five-second limit so that lost work fails
  // the test instead of hanging it.
  while (order.size() < 5 && timer.elapsed() < 5000)
    QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(allOnGui);
  EXPECT_TRUE(concurrency::isMainThread());
}

TEST(QtMainQueueTest, WorkPostedToAGoneQueueIsDropped) {
  bool ran = false;
  {
    QtMainQueue queue;
    queue.post([&ran] { ran = true; });
  }
  // The queue was destroyed with the item still pending, so turning the loop now must not run it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vf
