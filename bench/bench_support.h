#pragma once
// What the benchmark programs share for their printed summaries: medians of timed runs, this
// process's peak memory, the peak of a fresh child run of the program, and writing generated
// inputs.

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vf::bench {

// The median wall time, in seconds, of `runs` calls of `run` (its result kept from the
// optimiser).
template <class Run>
double medianSeconds(int runs, Run&& run) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run());
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// The high-water mark of this process's resident memory, in KiB (the kernel's VmHWM); -1 when
// it cannot be read.
inline long residentHighWaterKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Peak resident memory, in MiB, of a fresh run of this program (`self`) as
// `self --peak SIDE PATH`, which prints its residentHighWaterKiB(); -1 when the child fails.
// The child reports its own high-water mark: a parent's view of a child's maximum would
// include the memory it inherited at the fork.
inline double childPeakMiB(const std::string& self, std::string_view side,
                           const std::filesystem::path& path) {
  const std::string command =
      "'" + self + "' --peak " + std::string(side) + " '" + path.string() + "'";
  FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (::pclose(child) != 0) return -1;
  return static_cast<double>(kib) / 1024.0;
}

// Writes the bytes to the file, replacing it.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vf::bench
