// Number parsing against strtod, whole-file reads against an ifstream, and the pool's
// parallelFor against a plain loop. Prints each pair's ratio and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/concurrency/background_pool.h"
#include "platform/io/read_file.h"
#include "platform/text/number_formatting.h"
#include "platform/text/number_parsing.h"

namespace {

// The first call builds the 100000 texts and later calls return the same vector, so both parsers
// work through identical input and neither is charged for the formatting.
const std::vector<std::string>& numberTexts() {
  static const std::vector<std::string> texts = [] {
    // A fixed seed gives the same numbers in each run, so ratios from separate runs compare the
    // same work.
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    std::vector<std::string> out;
    for (int i = 0; i < 100000; ++i)
      out.push_back(vf::text::formatFixed(coordinate(random), 6));
    return out;
  }();
  return texts;
}

void parseDoubleOurs(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    // The result is dereferenced unchecked: the loop counts on parseDouble accepting each text
    // that formatFixed wrote.
    for (const std::string& text : numberTexts())
      sum += *vf::text::parseDouble(text);
    // Marks the sum as used; otherwise the compiler could drop the parsing whose time is being
    // taken.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numberTexts().size()));
}

void parseDoubleStrtod(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    // strtod takes its decimal point from the C locale. The program sets none, so the "C" locale's
    // '.' matches the texts.
    for (const std::string& text : numberTexts())
      sum += std::strtod(text.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numberTexts().size()));
}

const std::filesystem::path& bigFile() {
  static const std::filesystem::path path = [] {
    // The process id in the name keeps two runs at the same time from writing to one file.
    const auto p = std::filesystem::temp_directory_path() /
                   ("vf-bench-" + std::to_string(::getpid()) + ".bin");
    std::ofstream out(p, std::ios::binary);
    const std::string block(1 << 20, 'x');
    // 256 blocks of 1 MiB make a 256 MiB file. The stream closes when the lambda returns, so the
    // file is complete before a reader gets its path.
    for (int i = 0; i < 256; ++i)
      out << block;
    return p;
  }();
  return path;
}

void readRegularFileOurs(benchmark::State& state) {
  for (auto _ : state) {
    const auto bytes = vf::io::readRegularFile(bigFile(), std::uint64_t{1} << 32);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(bigFile())));
}

void readFileIfstream(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(bigFile(), std::ios::binary);
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function instead of a vector.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(bigFile())));
}

// 4194304 floats, 16 MiB of data for each of the two loops.
constexpr std::size_t kLoopCount = 1 << 22;

void parallelForOurs(benchmark::State& state) {
  std::vector<float> values(kLoopCount, 1.5f);
  for (auto _ : state) {
    // Each call touches only its own element, so the calls need no lock and may run in any order.
    // Repeated passes keep the values tame: 1.5 becomes 1.581, then 1.607, and settles near 1.618,
    // so later iterations cost the same as early ones.
    vf::concurrency::parallelFor(values.size(),
                                 [&](std::size_t i) { values[i] = std::sqrt(values[i] + 1.0f); });
    benchmark::DoNotOptimize(values.data());
  }
}

void parallelForSerialLoop(benchmark::State& state) {
  std::vector<float> values(kLoopCount, 1.5f);
  for (auto _ : state) {
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = std::sqrt(values[i] + 1.0f);
    benchmark::DoNotOptimize(values.data());
  }
}

BENCHMARK(parseDoubleOurs);
BENCHMARK(parseDoubleStrtod);
BENCHMARK(readRegularFileOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(readFileIfstream)->Unit(benchmark::kMillisecond);
BENCHMARK(parallelForOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(parallelForSerialLoop)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so that the pairs can be compared at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Stores wall-clock time, not CPU time, since parallelFor may spend its time on other threads.
  // The value is in the run's own unit, which cancels in the ratios because both halves of a pair
  // are registered with the same unit.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Inputs are made before timing starts.
  (void)numberTexts();
  (void)bigFile();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::pair<const char*, const char*> pairs[] = {
      {"parseDoubleOurs", "parseDoubleStrtod"},
      {"readRegularFileOurs", "readFileIfstream"},
      {"parallelForOurs", "parallelForSerialLoop"},
  };
  for (const auto& [ours, peer] : pairs) {
    // A command-line filter can leave out one half of a pair. Checking first also stops operator[]
    // from inserting a zero time.
    if (reporter.times.count(ours) && reporter.times.count(peer)) {
      // The peer's time is divided by ours: 30 ms against 10 ms prints 3.00x, and a value below 1
      // means ours took longer.
      std::printf("%s: %.2fx faster than %s\n", ours, reporter.times[peer] / reporter.times[ours],
                  peer);
    }
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, hence the single division by 1024. It is the peak of the whole
  // process, inputs included.
  std::printf("peak memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::error_code ignored;
  // The error_code overload does not throw if the file cannot be removed, so the results already
  // printed still end in a normal exit.
  std::filesystem::remove(bigFile(), ignored);
  benchmark::Shutdown();
}
