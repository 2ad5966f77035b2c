// Returns from main right after a pool future's result. The job's captures must be released
// before the result is delivered, so the release is always seen before the process ends (and
// nothing a worker still holds is ever reported as leaked).
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/concurrency/background_pool.h"

namespace {

struct SlowRelease {
  SlowRelease() = default;
  SlowRelease(const SlowRelease&) = default;
  ~SlowRelease() {
    if (!armed) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::puts("job released");
    std::fflush(stdout);
  }
  bool armed = false;
};

}  // namespace

int main() {
  SlowRelease release;
  auto future = vf::concurrency::async([release]() mutable {
    release.armed = true;
    return 42;
  });
  return future.get() == 42 ? 0 : 1;
}
