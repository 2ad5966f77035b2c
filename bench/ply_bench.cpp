// PLY files from the file to a ready SceneLoadResult, beside assimp reading the same files in
// the same run, and beside reading the file's bytes alone (as the loader reads them). Inputs are
// made here, in a temporary folder: a grid mesh of 1,000,000 triangles with vertex colours as ASCII
// and as its binary twin, and a binary cloud of 10,000,000 coloured points; they stay in the page
// cache.
//
// At the end: time ratios (ours / assimp, ours / reading the bytes) and the peak memory of one
// load of each file, measured in a child process so that the loads do not share a peak.

#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <assimp/Importer.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/meshes/ply/ply_file_loader.h"
#include "core/viewer/model_colors.h"
#include "platform/io/read_file.h"

namespace {

namespace fs = std::filesystem;
using namespace vf;

constexpr int kGridColumns = 1001;  // 1000 × 500 cells, two triangles each
constexpr int kGridRows = 501;
// At 15 bytes a point (three floats and three colour bytes) the cloud file holds 150,000,000 bytes
// after its header.
constexpr std::int64_t kCloudPoints = 10'000'000;

struct Inputs {
  fs::path folder;
  fs::path asciiMesh;
  fs::path binaryMesh;
  fs::path binaryCloud;
};

// Both mesh files share this header apart from the format word, so the property order here must
// match the order in which writeMeshes emits the values: x, y, z, red, green, blue, then a
// one-byte count and int indices for each face.
std::string meshHeader(const char* format, int vertices, int faces) {
  return "ply\nformat " + std::string(format) + " 1.0\nelement vertex " + std::to_string(vertices) +
         "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
         "property uchar green\nproperty uchar blue\nelement face " +
         std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// Appends the value's bytes exactly as they lie in memory. The type of the argument therefore
// decides how many bytes are written, which is why callers cast to std::uint8_t for one-byte
// properties, and the files match their "little_endian" header only on a little-endian host.
template <typename T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Builds both files side by side in memory from the same loops, so vertex and face order agree
// between the ASCII and the binary twin. The counts are 1001 * 501 = 501501 vertices and 2 * 1000
// * 500 = 1000000 faces, and the loops below must produce exactly as many as the header announces.
void writeMeshes(const Inputs& inputs) {
  const int vertices = kGridColumns * kGridRows;
  const int faces = 2 * (kGridColumns - 1) * (kGridRows - 1);
  std::string ascii = meshHeader("ascii", vertices, faces);
  std::string binary = meshHeader("binary_little_endian", vertices, faces);
  char line[96];
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      const float x = static_cast<float>(c) * 0.01f;
      const float y = static_cast<float>(r) * 0.01f;
      // A height from 0 to 0.80 in steps of 0.05. The text below prints the same value in integer
      // hundredths: a remainder of 16 gives 80, written as "0.80".
      const float z = 0.05f * static_cast<float>((c * 7 + r * 13) % 17);
      const auto red = static_cast<unsigned>(c % 256);
      const auto green = static_cast<unsigned>(r % 256);
      // Plain "%d"/"%u" only: integers print the same in every locale.
      std::snprintf(line, sizeof line, "%d.%02d %d.%02d %d.%02d %u %u 128\n", c / 100, c % 100,
                    r / 100, r % 100, ((c * 7 + r * 13) % 17) * 5 / 100,
                    ((c * 7 + r * 13) % 17) * 5 % 100, red, green);
      ascii += line;
      put(binary, x);
      put(binary, y);
      put(binary, z);
      // Colours wrap at 256, so column 300 gets red 44; the text line prints the same wrapped
      // number.
      put(binary, static_cast<std::uint8_t>(red));
      put(binary, static_cast<std::uint8_t>(green));
      put(binary, std::uint8_t{128});
    }
  }
  for (int r = 0; r + 1 < kGridRows; ++r) {
    for (int c = 0; c + 1 < kGridColumns; ++c) {
      // The corners of one cell: a and b on this row, d and e below them on the next. For the
      // first cell they are 0, 1, 1001 and 1002, giving the triangles 0 1 1002 and 0 1002 1001,
      // which share the diagonal and wind the same way.
      const int a = r * kGridColumns + c;
      const int b = a + 1;
      const int d = a + kGridColumns;
      const int e = d + 1;
      for (const auto& [i, j, k] : {std::array{a, b, e}, std::array{a, e, d}}) {
        std::snprintf(line, sizeof line, "3 %d %d %d\n", i, j, k);
        ascii += line;
        // The list count is a uchar and the indices are ints in the header, so a binary face takes
        // 1 + 3 * 4 = 13 bytes.
        put(binary, std::uint8_t{3});
        put(binary, i);
        put(binary, j);
        put(binary, k);
      }
    }
  }
  std::ofstream(inputs.asciiMesh, std::ios::binary) << ascii;
  std::ofstream(inputs.binaryMesh, std::ios::binary) << binary;
}

// Writes the cloud in pieces, so the whole 150 MB never sits in memory at once as the mesh texts
// do.
void writeCloud(const Inputs& inputs) {
  std::ofstream out(inputs.binaryCloud, std::ios::binary);
  out << "ply\nformat binary_little_endian 1.0\nelement vertex " << kCloudPoints
      << "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
         "property uchar green\nproperty uchar blue\nend_header\n";
  std::string chunk;
  std::uint32_t state = 7;
  for (std::int64_t i = 0; i < kCloudPoints; ++i) {
    // A small generator on 32-bit unsigned arithmetic, whose overflow wraps by definition. The
    // same start value gives the same cloud each time.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so x runs from 0 to about 16.78.
    put(chunk, static_cast<float>(state >> 8) * 1e-6f);
    put(chunk, static_cast<float>(i % 4096) * 0.01f);
    put(chunk, static_cast<float>(i / 4096) * 0.01f);
    put(chunk, static_cast<std::uint8_t>(state));
    put(chunk, static_cast<std::uint8_t>(state >> 8));
    put(chunk, static_cast<std::uint8_t>(state >> 16));
    // At 15 bytes a point the chunk first passes 16 MiB after 1118482 points. What remains after
    // the loop is written by the last line of the function.
    if (chunk.size() > (std::size_t{1} << 24)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
}

// Writes the three files on the first call and returns the same paths afterwards. main makes that
// first call before forking, so the children find the files ready instead of each writing a set of
// its own.
const Inputs& inputs() {
  static const Inputs made = [] {
    Inputs i;
    char pattern[] = "/tmp/vf-ply-bench-XXXXXX";
    // mkdtemp replaces the X's in place and creates the folder, so the pattern has to be a
    // writable array and not a string literal.
    i.folder = ::mkdtemp(pattern);
    i.asciiMesh = i.folder / "grid-ascii.ply";
    i.binaryMesh = i.folder / "grid-binary.ply";
    i.binaryCloud = i.folder / "cloud-binary.ply";
    writeMeshes(i);
    writeCloud(i);
    return i;
  }();
  return made;
}

// Maps a benchmark argument to a file. The order 0, 1, 2 is shared with kInputNames, the
// DenseRange registrations and the arrays in PeakMemory, so a new input has to be added to all of
// them.
const fs::path& pathFor(int which) {
  const auto& i = inputs();
  return which == 0 ? i.asciiMesh : which == 1 ? i.binaryMesh : i.binaryCloud;
}

const char* const kInputNames[] = {"ascii mesh", "binary mesh", "binary cloud"};

void loadOurs(const fs::path& path) {
  const auto result =
      PLYFileLoader().loadSceneNow(Url::fromLocalPath(path), ColorMode::fullColor, ThreeMFColors());
  benchmark::DoNotOptimize(result.scene.get());
}

// The importer owns the scene and frees it on return, so that teardown is part of the measured
// time. The flags value 0 asks for no post-processing steps. A failed read is reported on stderr
// and the run goes on.
void loadAssimp(const fs::path& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), 0);
  if (scene == nullptr) std::fprintf(stderr, "assimp: %s\n", importer.GetErrorString());
  benchmark::DoNotOptimize(scene);
}

void readBytes(const fs::path& path) {
  // The temporary lives until the end of the full expression, so the pointer is still valid when
  // DoNotOptimize takes it.
  benchmark::DoNotOptimize(io::readRegularFile(path, std::uint64_t{1} << 34).data());
}

void BM_Ours(benchmark::State& state) {
  const auto& path = pathFor(static_cast<int>(state.range(0)));
  for (auto _ : state)
    loadOurs(path);
  state.SetLabel(kInputNames[state.range(0)]);
  // The rate is based on the size of the file on disk, so the three benchmarks show comparable
  // bytes per second for the same input.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_Assimp(benchmark::State& state) {
  const auto& path = pathFor(static_cast<int>(state.range(0)));
  for (auto _ : state)
    loadAssimp(path);
  state.SetLabel(kInputNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

void BM_ReadBytes(benchmark::State& state) {
  const auto& path = pathFor(static_cast<int>(state.range(0)));
  for (auto _ : state)
    readBytes(path);
  state.SetLabel(kInputNames[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// UseRealTime judges the runs by the wall clock, which also covers work done on other threads.
// Together with MinTime it adds "/min_time:2.000/real_time" to the run's name, and printSummary
// looks runs up by that exact text, so a change here needs the same change there.
BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Assimp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
// Runs on the cloud alone, which is why the summary has a single "read bytes" ratio.
BENCHMARK(BM_ReadBytes)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Keeps each run's time per iteration by name, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The adjusted time comes in the unit of the registration. All three use milliseconds, so
  // dividing by 1e3 gives seconds.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
  }
  std::map<std::string, double> seconds;
};

// Peak resident memory of one call in a fresh child process, in MiB.
template <typename F>
double childPeakMiB(F&& work) {
  // Empties the stdio buffers before the fork, so that the child does not start with a copy of
  // pending output.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child leaves through _exit, which skips static destructors and exit handlers that belong
    // to the parent.
    work();
    ::_exit(0);
  }
  int status = 0;
  // wait4 fills in the usage of this one child, where getrusage with RUSAGE_CHILDREN would give
  // the largest of all children waited for so far. ru_maxrss is in KiB on Linux.
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct PeakMemory {
  double ours[3];
  double assimp[3];
};

// Before any benchmark runs, so that no thread pool exists yet when the children are forked.
PeakMemory measurePeakMemory() {
  PeakMemory peak{};
  for (int i = 0; i < 3; ++i) {
    const auto& path = pathFor(i);
    peak.ours[i] = childPeakMiB([&] { loadOurs(path); });
    peak.assimp[i] = childPeakMiB([&] { loadAssimp(path); });
  }
  return peak;
}

void printSummary(const RatioReporter& reporter, const PeakMemory& peak) {
  // A benchmark left out by a filter has no entry and counts as 0, so its ratio prints as 0, inf
  // or nan while the rest of the table stays usable.
  const auto time = [&](const std::string& name) {
    const auto found = reporter.seconds.find(name);
    return found == reporter.seconds.end() ? 0.0 : found->second;
  };
  std::printf("\nratios (time per load, lower is better for ours)\n");
  for (int i = 0; i < 3; ++i) {
    const std::string arg = "/" + std::to_string(i) + "/min_time:2.000/real_time";
    std::printf("  %-13s ours / assimp     = %.3f\n", kInputNames[i],
                time("BM_Ours" + arg) / time("BM_Assimp" + arg));
  }
  const std::string cloud = "/2/min_time:2.000/real_time";
  std::printf("  %-13s ours / read bytes = %.3f\n", kInputNames[2],
              time("BM_Ours" + cloud) / time("BM_ReadBytes" + cloud));
  std::printf("\npeak memory of one load (child process)\n");
  for (int i = 0; i < 3; ++i) {
    const auto& path = pathFor(i);
    const double fileMiB = static_cast<double>(fs::file_size(path)) / (1 << 20);
    std::printf("  %-13s file %7.1f MiB  ours %7.1f MiB  assimp %7.1f MiB\n", kInputNames[i],
                fileMiB, peak.ours[i], peak.assimp[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The order matters from here on: files first, then the forked measurements, then the
  // benchmarks, and the folder is removed only after printSummary has read the file sizes.
  inputs();
  const PeakMemory peak = measurePeakMemory();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printSummary(reporter, peak);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(inputs().folder, ignored);
  return 0;
}
