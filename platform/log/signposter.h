#pragma once
// Performance intervals. When tracing is on (VISTAFORM_TRACE=1), an interval prints a begin
// line when it starts and an end line with its elapsed time when it ends; otherwise it costs
// a flag check.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vf::log {

class Signposter {
 public:
  // An interval in progress; ends when end() is called or when it is destroyed.
  class Interval {
   public:
    Interval() = default;
    Interval(Interval&& other) noexcept;
    Interval& operator=(Interval&& other) noexcept;
    Interval(const Interval&) = delete;
    Interval& operator=(const Interval&) = delete;
    ~Interval() {
      if (active_) end();
    }

    // Ends the interval; ending it again traces "[Error] Interval already ended" instead.
    void end();
    bool isActive() const { return active_; }

   private:
    friend class Signposter;
    Interval(std::string prefix, std::string name, std::uint64_t id);

    bool active_ = false;
    bool ended_ = false;
    std::string prefix_;  // "[subsystem:category]"
    std::string name_;
    std::uint64_t id_ = 0;
    std::chrono::steady_clock::time_point start_;
  };

  Signposter(std::string subsystem, std::string category);

  // Begins an interval; "[subsystem:category] trace: begin NAME #ID", then at its end
  // "[subsystem:category] trace: end NAME #ID 12.345 ms". The id tells overlapping ones apart.
  [[nodiscard]] Interval interval(std::string_view name) const;

 private:
  std::string prefix_;
};

}  // namespace vf::log
