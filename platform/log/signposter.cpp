/*
 * Prints a begin and an end line for each interval started while tracing is on. Lines go straight
 * to detail::emitLine, so the debug switch in Logger::write does not affect them. The trace switch
 * is read only when an interval starts: one begun with tracing off stays silent, and one begun
 * with it on prints its end even if tracing is turned off meanwhile.
 */
#include "platform/log/signposter.h"

#include <atomic>
#include <utility>

#include "platform/log/detail/output.h"
#include "platform/log/logger.h"
#include "platform/text/number_formatting.h"

namespace vf::log {
namespace {

std::atomic<std::uint64_t> nextIntervalId{1};

void trace(const std::string& prefix, const std::string& text) {
  const std::string line = prefix + " trace: " + text + "\n";
  detail::emitLine(Level::debug, line, prefix, "trace", text);
}

}  // namespace

Signposter::Signposter(std::string subsystem, std::string category)
    : prefix_("[" + subsystem + ":" + category + "]") {}

Signposter::Interval Signposter::interval(std::string_view name) const {
  if (!tracingEnabled()) return {};
  // The counter is shared by all signposters, so ids are unique across the process. Relaxed order
  // is enough because only uniqueness matters.
  const std::uint64_t id = nextIntervalId.fetch_add(1, std::memory_order_relaxed);
  return Interval(prefix_, std::string(name), id);
}

Signposter::Interval::Interval(std::string prefix, std::string name, std::uint64_t id)
    : active_(true),
      prefix_(std::move(prefix)),
      name_(std::move(name)),
      id_(id),
      start_(std::chrono::steady_clock::now()) {
  // start_ is already set here, so the elapsed time includes writing this line.
  trace(prefix_, "begin " + name_ + " #" + std::to_string(id_));
}

// Clears both flags of the source, so neither its destructor nor a later end() on it prints
// anything; only the new object reports the end.
Signposter::Interval::Interval(Interval&& other) noexcept
    : active_(std::exchange(other.active_, false)),
      ended_(std::exchange(other.ended_, false)),
      prefix_(std::move(other.prefix_)),
      name_(std::move(other.name_)),
      id_(other.id_),
      start_(other.start_) {}

Signposter::Interval& Signposter::Interval::operator=(Interval&& other) noexcept {
  if (this != &other) {
    // Ends the interval held so far; once its fields are overwritten, its end line could no longer
    // be printed.
    if (active_) end();
    active_ = std::exchange(other.active_, false);
    ended_ = std::exchange(other.ended_, false);
    prefix_ = std::move(other.prefix_);
    name_ = std::move(other.name_);
    id_ = other.id_;
    start_ = other.start_;
  }
  return *this;
}

void Signposter::Interval::end() {
  if (!active_) {
    // Tells a second end() from one on an interval that never started or was moved away, which
    // stays silent.
    if (ended_)
      trace(prefix_,
            "end " + name_ + " #" + std::to_string(id_) + " [Error] Interval already ended");
    return;
  }
  active_ = false;
  ended_ = true;
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start_;
  trace(prefix_, "end " + name_ + " #" + std::to_string(id_) + " " +
                     text::formatFixed(elapsed.count(), 3) + " ms");
}

}  // namespace vf::log
