#pragma once
// A result that arrives later, from the background pool or a serial queue. One consumer:
// get() or then() takes the result; waitFor() and isReady() only look.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/concurrency/main_queue.h"
#include "platform/concurrency/result.h"

namespace vf::concurrency {

// The error of a future whose producer went away without answering.
class BrokenPromiseError : public Error {
 public:
  std::string debugName() const override { return "BrokenPromiseError"; }
};

namespace detail {

template <typename T>
struct FutureState {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<Result<T>> result;
  std::function<void(Result<T>)> continuation;

  void complete(Result<T> outcome) {
    std::function<void(Result<T>)> next;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (result) return;
      if (continuation) {
        next = std::move(continuation);
      } else {
        result.emplace(std::move(outcome));
      }
    }
    ready.notify_all();
    if (next) next(std::move(outcome));
  }
};

}  // namespace detail

template <typename T>
class Future {
 public:
  Future() = default;

  template <typename U = T>
  requires(!std::is_void_v<U>) static Future fromValue(U value) {
    return fromResult(Result<T>::success(std::move(value)));
  }
  static Future fromValue() requires std::is_void_v<T> { return fromResult(Result<T>::success()); }
  static Future fromError(std::exception_ptr error) {
    return fromResult(Result<T>::failure(std::move(error)));
  }
  static Future fromResult(Result<T> result) {
    Future future(std::make_shared<detail::FutureState<T>>());
    future.state_->result.emplace(std::move(result));
    return future;
  }

  // False for a default-made future and after get() or then().
  bool valid() const { return state_ != nullptr; }

  bool isReady() const {
    const std::lock_guard<std::mutex> lock(checkedState().mutex);
    return state_->result.has_value();
  }

  // Waits at most `timeout`; answers whether the result is there.
  template <typename Rep, typename Period>
  bool waitFor(std::chrono::duration<Rep, Period> timeout) const {
    std::unique_lock<std::mutex> lock(checkedState().mutex);
    return state_->ready.wait_for(lock, timeout, [this] { return state_->result.has_value(); });
  }

  // Blocks until the result is there, then answers the value or rethrows the error. Never call
  // it on a pool thread for pool work: use parallelFor to run child work there.
  T get() {
    checkedState();
    auto state = std::move(state_);
    std::unique_lock<std::mutex> lock(state->mutex);
    state->ready.wait(lock, [&] { return state->result.has_value(); });
    Result<T> result = std::move(*state->result);
    lock.unlock();
    if constexpr (std::is_void_v<T>) {
      result.value();
    } else {
      return std::move(result).value();
    }
  }

  // Posts `receiver` with the result to `queue` once it is there; never runs it inline and
  // never blocks. The queue must outlive the wait.
  void then(MainQueue& queue, std::function<void(Result<T>)> receiver) {
    checkedState();
    auto state = std::move(state_);
    auto deliver = [&queue, receiver = std::move(receiver)](Result<T> result) {
      auto shared = std::make_shared<Result<T>>(std::move(result));
      queue.post([receiver, shared] { receiver(std::move(*shared)); });
    };
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->result) {
      Result<T> result = std::move(*state->result);
      lock.unlock();
      deliver(std::move(result));
    } else {
      state->continuation = std::move(deliver);
    }
  }

 private:
  template <typename>
  friend class Promise;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

  detail::FutureState<T>& checkedState() const {
    if (!state_) throw std::future_error(std::future_errc::no_state);
    return *state_;
  }

  std::shared_ptr<detail::FutureState<T>> state_;
};

// The producing side. A promise destroyed without an answer fails its future with
// BrokenPromiseError, so that no waiter waits for nothing.
template <typename T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) {}
  Promise(Promise&&) noexcept = default;
  Promise& operator=(Promise&& other) noexcept {
    if (this != &other) {
      breakIfUnanswered();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Promise(const Promise&) = delete;
  Promise& operator=(const Promise&) = delete;
  ~Promise() { breakIfUnanswered(); }

  Future<T> future() const { return Future<T>(state_); }

  // The first answer counts; later ones are ignored.
  void setResult(Result<T> result) {
    if (state_) std::exchange(state_, nullptr)->complete(std::move(result));
  }
  void setError(std::exception_ptr error) { setResult(Result<T>::failure(std::move(error))); }
  template <typename... V>
  void setValue(V&&... value) {
    if constexpr (std::is_void_v<T>) {
      setResult(Result<T>::success());
    } else {
      setResult(Result<T>::success(T(std::forward<V>(value)...)));
    }
  }

 private:
  void breakIfUnanswered() {
    if (state_) setError(std::make_exception_ptr(BrokenPromiseError()));
  }

  std::shared_ptr<detail::FutureState<T>> state_;
};

}  // namespace vf::concurrency
