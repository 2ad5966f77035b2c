#pragma once
// The outcome of work that may fail: a value, or the exception it threw. This is how an
// exception crosses threads.

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vf::concurrency {

template <typename T>
class Result {
 public:
  static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  // `error` must not be null.
  static Result failure(std::exception_ptr error) {
    return Result(std::in_place_index<1>, std::move(error));
  }

  bool hasValue() const { return storage_.index() == 0; }
  // The value; rethrows the error when there is none.
  T& value() & { return checked(), std::get<0>(storage_); }
  const T& value() const& { return checked(), std::get<0>(storage_); }
  T&& value() && { return checked(), std::move(std::get<0>(storage_)); }
  // The error, or null for a value.
  std::exception_ptr error() const { return hasValue() ? nullptr : std::get<1>(storage_); }

 private:
  template <std::size_t I, typename U>
  Result(std::in_place_index_t<I> index, U&& content) : storage_(index, std::forward<U>(content)) {}
  void checked() const {
    if (!hasValue()) std::rethrow_exception(std::get<1>(storage_));
  }

  std::variant<T, std::exception_ptr> storage_;
};

template <>
class Result<void> {
 public:
  static Result success() { return Result(nullptr); }
  static Result failure(std::exception_ptr error) { return Result(std::move(error)); }

  bool hasValue() const { return error_ == nullptr; }
  void value() const {
    if (error_) std::rethrow_exception(error_);
  }
  std::exception_ptr error() const { return error_; }

 private:
  explicit Result(std::exception_ptr error) : error_(std::move(error)) {}
  std::exception_ptr error_;
};

// Runs `work` and answers its value or the exception it threw.
template <typename F>
auto captureResult(F&& work) -> Result<std::invoke_result_t<F>> {
  using T = std::invoke_result_t<F>;
  try {
    if constexpr (std::is_void_v<T>) {
      std::invoke(std::forward<F>(work));
      return Result<void>::success();
    } else {
      return Result<T>::success(std::invoke(std::forward<F>(work)));
    }
  } catch (...) {
    return Result<T>::failure(std::current_exception());
  }
}

}  // namespace vf::concurrency
