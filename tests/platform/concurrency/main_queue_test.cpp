/*
 * Tests the queue that carries work to the main thread, and the checks that tell which thread is
 * the main one. ManualMainQueue runs posted work only when drained, on the draining thread, which
 * makes order and counts predictable. The shared queue and the main-thread mark belong to the
 * whole process, so the tests restore the first and change the second only in a child process.
 */
#include "platform/concurrency/main_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vf::concurrency {
namespace {

using namespace std::chrono_literals;

TEST(ManualMainQueue, DrainRunsPostedWorkInOrderOnTheCallingThread) {
  ManualMainQueue queue;
  std::vector<int> order;
  const auto caller = std::this_thread::get_id();
  bool onCaller = true;
  queue.post([&] { order.push_back(1); });
  queue.post([&] {
    order.push_back(2);
    queue.post([&] { order.push_back(4); });  // posted while draining: runs in this drain
  });
  queue.post([&] {
    order.push_back(3);
    onCaller = onCaller && std::this_thread::get_id() == caller;
  });
  EXPECT_EQ(queue.pendingCount(), 3u);
  // Three handlers were pending, and the second posts one more during the drain, so four run.
  EXPECT_EQ(queue.drain(), 4u);
  EXPECT_EQ(order, std::vector<int>({1, 2, 3, 4}));
  EXPECT_TRUE(onCaller);
  EXPECT_EQ(queue.drain(), 0u);
}

TEST(ManualMainQueue, AnExceptionLeavesTheRestQueued) {
  ManualMainQueue queue;
  int ran = 0;
  queue.post([] { throw std::runtime_error("handler failed"); });
  queue.post([&] { ++ran; });
  EXPECT_THROW(queue.drain(), std::runtime_error);
  // The throwing handler has already left the queue, so it is not run again and the next drain
  // starts with the one behind it.
  EXPECT_EQ(queue.pendingCount(), 1u);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(ran, 1);
}

TEST(ManualMainQueue, DrainUntilWaitsForWorkFromOtherThreadsWithALimit) {
  ManualMainQueue queue;
  // A plain bool is enough: the other thread only posts, and the write happens on this thread
  // during the drain.
  bool done = false;
  std::thread poster([&] { queue.post([&] { done = true; }); });
  EXPECT_TRUE(queue.drainUntil([&] { return done; }, 30s));
  poster.join();
  EXPECT_FALSE(queue.drainUntil([] { return false; }, 1ms));  // gives up at the limit
}

TEST(MainQueue, SharedDefaultsUntilOneIsSet) {
  MainQueue& fallback = MainQueue::shared();
  ManualMainQueue mine;
  MainQueue::setShared(&mine);
  EXPECT_EQ(&MainQueue::shared(), &mine);
  // Null brings the default back. This has to happen before mine goes out of scope, or the shared
  // pointer would refer to a destroyed queue.
  MainQueue::setShared(nullptr);
  EXPECT_EQ(&MainQueue::shared(), &fallback);
}

TEST(MainThread, TheStartingThreadUnlessAnotherWasMarkedFirst) {
  EXPECT_TRUE(isMainThread());  // the test runs on the process's first thread
  bool workerIsMain = true;
  std::thread([&] { workerIsMain = isMainThread(); }).join();
  EXPECT_FALSE(workerIsMain);

  // Marking changes the process for good, so it happens in a child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 0 means this thread is not the main one, because the short-lived worker took the
  // mark first.
  EXPECT_EXIT(
      {
        std::thread([] { markMainThread(); }).join();  // the first mark names the main thread
        markMainThread();                              // later marks change nothing
        std::exit(isMainThread() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MainThreadDeathTest, AssertAbortsOffTheMainThreadInDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  assertMainThread("on the main thread");  // passes
#ifndef NDEBUG
  EXPECT_DEATH(std::thread([] { assertMainThread("ControlsViewModel.setColorMode"); }).join(),
               "ControlsViewModel.setColorMode must run on the main thread");
#else
  std::thread([] { assertMainThread("logged only"); }).join();
#endif
}

}  // namespace
}  // namespace vf::concurrency
