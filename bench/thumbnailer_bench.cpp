// vistaform-thumbnailer -s 256 of a generated 1,000,000-triangle binary STL, whole process
// (start-up, load, render, PNG), against `f3d --output OUT.png --resolution 256,256` of the same
// file. Wall time per run, and each program's peak resident memory as the counter "peak_MB".
// Run under xvfb-run (f3d needs a display; the thumbnailer is started without DISPLAY).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Times each program as a child process, from spawn to exit. The two benchmarks build their
// argument lists and hand them to runProcess, which calls run once per iteration and reports the
// measured wall time itself. The mesh and its folder are function-local statics: the first
// benchmark that needs them creates them, and both programs then read the same file. The argument
// lists are complete before the loop starts, so generating the mesh is not part of a measured run.
extern char** environ;

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    auto made = std::filesystem::temp_directory_path() /
                ("vf-thumbnailer-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  return path;
}

// A sphere of 500 × 1000 quads: 1,000,000 triangles, 50 MB.
const std::filesystem::path& bigSTL() {
  static const std::filesystem::path path = [] {
    const auto file = folder() / "sphere.stl";
    constexpr int kRows = 500, kColumns = 1000;
    // An 80-byte header, a 4-byte count and 50 bytes per triangle: 84 + 500 * 1000 * 2 * 50 =
    // 50,000,084 bytes. The zero fill supplies the header and each triangle's two attribute bytes,
    // which are not written again.
    std::vector<char> bytes(84 + std::size_t(kRows) * kColumns * 2 * 50, 0);
    const std::uint32_t count = kRows * kColumns * 2;
    std::memcpy(bytes.data() + 80, &count, 4);
    // i runs from pole to pole and j around the axis: i = 0 gives (0, 0, 50), and i = 250, j = 0
    // gives (50, 0, about 0).
    auto point = [](int i, int j, float* out) {
      const double theta = M_PI * i / kRows, phi = 2 * M_PI * j / kColumns;
      out[0] = float(50 * std::sin(theta) * std::cos(phi));
      out[1] = float(50 * std::sin(theta) * std::sin(phi));
      out[2] = float(50 * std::cos(theta));
    };
    // Both triangles share the diagonal from corner 0 to corner 2. In row 0 corners 0 and 3 are
    // both the pole, so the second triangle has no area there but still counts.
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    char* at = bytes.data() + 84;
    for (int i = 0; i < kRows; ++i) {
      for (int j = 0; j < kColumns; ++j) {
        float v[4][3];
        point(i, j, v[0]);
        point(i + 1, j, v[1]);
        point(i + 1, j + 1, v[2]);
        point(i, j + 1, v[3]);
        for (const auto& corners : kCorners) {
          // The first three floats are the normal, left at zero; the corners fill the other nine.
          // That is 48 bytes, and the step of 50 skips the attribute bytes.
          float facet[12] = {};
          for (int c = 0; c < 3; ++c)
            std::memcpy(facet + 3 + 3 * c, v[corners[c]], 12);
          std::memcpy(at, facet, 48);
          at += 50;
        }
      }
    }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child opens it.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
  }();
  return path;
}

// Runs the program to its end; answers its exit status and sets peakKB from its rusage.
int run(std::vector<std::string> args, bool withDisplay, long& peakKB) {
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!withDisplay &&
        (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0))
      continue;
    env.push_back(entry);
  }
  std::vector<char*> envp;
  // Pointers are taken only once env is full, because a growing vector moves its strings.
  for (auto& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Searches PATH, which lets a bare "f3d" work. Failure comes back as the return value, and
  // peakKB then stays unchanged.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  peakKB = usage.ru_maxrss;
  // A child ended by a signal has no exit status and also answers -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runProcess(benchmark::State& state, const std::vector<std::string>& args, bool withDisplay) {
  long peakKB = 0, worstKB = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = run(args, withDisplay, peakKB);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    if (status != 0) {
      state.SkipWithError(("exit status " + std::to_string(status)).c_str());
      return;
    }
    state.SetIterationTime(seconds.count());
    worstKB = std::max(worstKB, peakKB);
  }
  state.counters["peak_MB"] = double(worstKB) / 1024.0;
}

void BM_VistaformThumbnailer(benchmark::State& state) {
  runProcess(state,
             {VF_THUMBNAILER, "-s", "256", bigSTL().string(), (folder() / "ours.png").string()},
             false);
}
// Manual time is used because the work happens in another process, whose CPU time this one's does
// not include.
BENCHMARK(BM_VistaformThumbnailer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_F3D(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("f3d needs a display: run under xvfb-run");
    return;
  }
  runProcess(state,
             {"f3d", "--output", (folder() / "f3d.png").string(), "--resolution", "256,256",
              bigSTL().string()},
             true);
}
BENCHMARK(BM_F3D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
