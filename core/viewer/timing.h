#pragma once
// A labelled stopwatch: end() prints "<label>: seconds=<elapsed>s" to standard output, the
// elapsed seconds as the shortest text that reads back as the same double (Swift's form).

#include <chrono>
#include <string>

namespace vf {

class Timing {
 public:
  explicit Timing(std::string label)
      : start_(std::chrono::steady_clock::now()), label_(std::move(label)) {}

  // Prints one whole line; may be called again, always measuring from the same start.
  void end() const;
  double elapsedSeconds() const;
  const std::string& label() const { return label_; }

 private:
  std::chrono::steady_clock::time_point start_;
  std::string label_;
};

}  // namespace vf
