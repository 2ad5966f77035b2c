#include "platform/concurrency/serial_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/concurrency/background_pool.h"

namespace vf::concurrency {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsJobsOneAfterAnotherInOrder) {
  std::vector<int> order;
  std::vector<Future<void>> done;
  {
    SerialQueue queue("vf-thumbnails");
    for (int i = 0; i < 100; ++i)
      done.push_back(queue.submit([&order, i] { order.push_back(i); }));
  }  // the destructor runs what was submitted
  for (auto& future : done)
    EXPECT_TRUE(future.isReady());
  std::vector<int> expected(100);
  for (int i = 0; i < 100; ++i)
    expected[i] = i;
  EXPECT_EQ(order, expected);
}

TEST(SerialQueue, CarriesValuesAndExceptions) {
  SerialQueue queue("vf-test");
  EXPECT_EQ(queue.submit([] { return std::string("reply"); }).get(), "reply");
  EXPECT_THROW(queue.submit([]() -> int { throw std::runtime_error("draw failed"); }).get(),
               std::runtime_error);
  EXPECT_EQ(queue.submit([] { return 1; }).get(), 1);  // the worker survived the exception
}

TEST(SerialQueue, AJobMayWaitForPoolWork) {
  // The thumbnail pattern: the request waits, with a limit, for a load on the pool.
  SerialQueue queue("vf-thumbnails");
  auto reply = queue.submit([] {
    auto load = async([] { return 12; });
    if (!load.waitFor(60s)) throw std::runtime_error("load timed out");
    return load.get() * 2;
  });
  EXPECT_EQ(reply.get(), 24);
}

TEST(SerialQueue, SeveralWorkersRunJobsSideBySide) {
  SerialQueue queue("vf-pair", 2);
  Promise<void> second;
  auto secondStarted = second.future();
  // The first job waits for the second: with one worker it could only time out.
  auto first = queue.submit([&secondStarted] { return secondStarted.waitFor(60s); });
  auto other = queue.submit([&second] { second.setValue(); });
  EXPECT_TRUE(first.get());
  other.get();
}

}  // namespace
}  // namespace vf::concurrency
