#include "core/viewer/timing.h"

#include <cstdio>

#include "platform/text/number_formatting.h"

namespace vf {

double Timing::elapsedSeconds() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  return static_cast<double>(nanoseconds < 0 ? 0 : nanoseconds) / 1e9;
}

void Timing::end() const {
  const std::string line =
      label_ + ": seconds=" + text::formatSwiftDouble(elapsedSeconds()) + "s\n";
  // One write per line, so that lines of different threads never mix.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace vf
