/*
 * Covers the path of one result from producer to consumer: a Result holds a value or an exception,
 * a Promise delivers it, and a Future hands it out once, either by blocking in get() or by posting
 * a handler to a queue with then(). A ManualMainQueue stands in for the main thread's queue, so
 * the handlers run only when a test drains it.
 */
#include "platform/concurrency/future.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/concurrency/main_queue.h"

namespace vf::concurrency {
namespace {

using namespace std::chrono_literals;

TEST(Result, HoldsAValueOrAnError) {
  const Result<int> value = Result<int>::success(4);
  EXPECT_TRUE(value.hasValue());
  EXPECT_EQ(value.value(), 4);
  EXPECT_EQ(value.error(), nullptr);

  const auto error = Result<int>::failure(std::make_exception_ptr(std::out_of_range("x")));
  EXPECT_FALSE(error.hasValue());
  EXPECT_THROW(error.value(), std::out_of_range);

  EXPECT_NO_THROW(Result<void>::success().value());
  EXPECT_THROW(Result<void>::failure(std::make_exception_ptr(std::logic_error("y"))).value(),
               std::logic_error);
  EXPECT_EQ(captureResult([] { return 3; }).value(), 3);
  EXPECT_FALSE(captureResult([]() -> int { throw 5; }).hasValue());  // not only std::exception
}

TEST(Future, ReadyMadeValuesAndErrors) {
  EXPECT_EQ(Future<std::string>::fromValue("ready").get(), "ready");
  EXPECT_NO_THROW(Future<void>::fromValue().get());
  auto failed = Future<int>::fromError(std::make_exception_ptr(std::runtime_error("no")));
  EXPECT_TRUE(failed.isReady());
  EXPECT_THROW(failed.get(), std::runtime_error);
  // Move-only values pass through.
  EXPECT_EQ(*Future<std::unique_ptr<int>>::fromValue(std::make_unique<int>(9)).get(), 9);
}

TEST(Future, OneConsumerTakesTheResult) {
  auto future = Future<int>::fromValue(1);
  EXPECT_TRUE(future.valid());
  EXPECT_EQ(future.get(), 1);
  // get() gives up the future's state, so a second call throws std::future_error, just as a
  // default-constructed future does when it is asked for its state.
  EXPECT_FALSE(future.valid());
  EXPECT_THROW(future.get(), std::future_error);
  Future<int> none;
  EXPECT_THROW((void)none.isReady(), std::future_error);
}

TEST(Future, WaitForAnswersWhetherTheResultArrived) {
  Promise<int> promise;
  Future<int> future = promise.future();
  EXPECT_FALSE(future.isReady());
  // A wait that runs out leaves the future usable, and the same object receives the value below.
  EXPECT_FALSE(future.waitFor(1ms));
  std::thread producer([&] { promise.setValue(42); });
  EXPECT_TRUE(future.waitFor(30s));
  producer.join();
  EXPECT_TRUE(future.isReady());
  EXPECT_EQ(future.get(), 42);
}

TEST(Promise, FirstAnswerWinsAndAnAbandonedPromiseFails) {
  Promise<int> promise;
  Future<int> future = promise.future();
  promise.setValue(1);
  promise.setValue(2);
  promise.setError(std::make_exception_ptr(std::runtime_error("late")));
  EXPECT_EQ(future.get(), 1);

  Future<void> orphan;
  { orphan = Promise<void>().future(); }
  EXPECT_THROW(orphan.get(), BrokenPromiseError);
}

TEST(Future, ThenPostsTheResultAndNeverRunsItInline) {
  ManualMainQueue queue;
  std::optional<int> received;
  Future<int>::fromValue(5).then(queue, [&](Result<int> r) { received = r.value(); });
  EXPECT_FALSE(received.has_value());  // ready already, still posted
  // drain() returns the number of handlers it ran, here the single one posted by then().
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(received, 5);

  // Completed later on another thread.
  Promise<std::unique_ptr<int>> promise;
  std::unique_ptr<int> moved;
  promise.future().then(queue,
                        [&](Result<std::unique_ptr<int>> r) { moved = std::move(r).value(); });
  // Registering a handler posts nothing by itself; the post comes when the promise is answered.
  EXPECT_EQ(queue.pendingCount(), 0u);
  std::thread producer([&] { promise.setValue(std::make_unique<int>(8)); });
  // The handler runs on this thread inside drainUntil, so moved needs no lock although the value
  // was produced on another thread.
  EXPECT_TRUE(queue.drainUntil([&] { return moved != nullptr; }, 30s));
  producer.join();
  EXPECT_EQ(*moved, 8);
}

TEST(Future, ThenCarriesErrors) {
  ManualMainQueue queue;
  std::exception_ptr error;
  Future<void>::fromError(std::make_exception_ptr(std::runtime_error("bad")))
      .then(queue, [&](Result<void> r) { error = r.error(); });
  queue.drain();
  // Must stop the test here, since rethrowing a null exception_ptr is undefined behaviour.
  ASSERT_NE(error, nullptr);
  EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
}

}  // namespace
}  // namespace vf::concurrency
