// The 3MF reader against lib3mf 1.8.1 on generated single-part files (100 k and 1 M triangles,
// and 200 instances of one 500 k-triangle mesh), then the whole loadScene with its stage
// timings and peak memory. Prints each file's reader ratio ours / lib3mf.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <lib3mf/Model/COM/NMR_DLLInterfaces.h>

#include "core/threemf/package/package_reader.h"
#include "core/threemf/threemf_file_loader.h"
#include "core/threemf/threemf_scene_builder.h"
#include "core/viewer/model_colors.h"
#include "tests/core/threemf/test_package_writer.h"

namespace {

using Bytes = std::shared_ptr<const std::vector<std::byte>>;

// One generated input, kept both in memory for the reader benchmarks and on disk for whole loads
// and child processes. The triangle count is the requested one; gridMesh rounds down to a square
// grid, so 1000000 becomes 2 * 707 * 707 = 999698, and the rates are based on the requested
// number.
struct BenchFile {
  std::string name;
  std::int64_t triangles;  // of the one mesh
  int instances;
  Bytes bytes;
  std::filesystem::path path;  // the same bytes in the temporary folder
};

// The process id keeps simultaneous runs apart. A child started with "--peak" has another id, but
// it gets its file's path as an argument and does not call this.
const std::filesystem::path& benchFolder() {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("vf-threemf-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// to_chars ignores the locale, so the XML gets a '.' everywhere. It writes no terminating zero,
// hence the append up to result.ptr: 1.05 becomes "1.0500".
void appendNumber(std::string& out, double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  out.append(buffer, result.ptr);
}

// A wavy grid of about `triangles` triangles as a <mesh>.
std::string gridMesh(std::int64_t triangles) {
  // Two triangles a cell, so the side is the square root of half the count, rounded down: 500000
  // gives exactly 500 cells a side.
  const auto side = static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2));
  std::string xml;
  // An estimate of the XML size, made up front so that the string is not copied again and again
  // while it grows to tens of megabytes.
  xml.reserve(static_cast<std::size_t>(triangles) * 80);
  xml += "<mesh><vertices>\n";
  for (int j = 0; j <= side; ++j) {
    for (int i = 0; i <= side; ++i) {
      xml += "<vertex x=\"";
      appendNumber(xml, i * 0.35);
      xml += "\" y=\"";
      appendNumber(xml, j * 0.35);
      xml += "\" z=\"";
      // The height stays between 3 and 7, so it is positive everywhere.
      appendNumber(xml, 5 + 2 * std::sin(i * 0.05) * std::cos(j * 0.07));
      xml += "\"/>\n";
    }
  }
  xml += "</vertices><triangles>\n";
  // Vertices were written row by row with side + 1 in each, so with side = 500 the vertex at i =
  // 2, j = 1 has index 503.
  const auto at = [side](int i, int j) { return std::to_string(j * (side + 1) + i); };
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      xml += "<triangle v1=\"" + at(i, j) + "\" v2=\"" + at(i + 1, j) + "\" v3=\"" +
             at(i + 1, j + 1) + "\"/>\n<triangle v1=\"" + at(i, j) + "\" v2=\"" + at(i + 1, j + 1) +
             "\" v3=\"" + at(i, j + 1) + "\"/>\n";
    }
  }
  xml += "</triangles></mesh>\n";
  return xml;
}

// Stores the mesh once as object 1 and refers to it from each build item, so 200 instances add 200
// short lines and no further geometry.
BenchFile makeFile(std::string name, std::int64_t triangles, int instances) {
  std::string build;
  for (int k = 0; k < instances; ++k) {
    // Places instances 20 to a row at a spacing of 300; number 45 lands at (1500, 600). The
    // instanced mesh is 500 * 0.35 = 175 wide, so copies do not overlap.
    build += "<item objectid=\"1\" transform=\"" +
             vf::threemf::testing::translation((k % 20) * 300.0, (k / 20) * 300.0, 0) + "\"/>\n";
  }
  vf::threemf::testing::PackageWriter package;
  package.model(vf::threemf::testing::modelXML(
      vf::threemf::testing::meshObjectXML(1, gridMesh(triangles)), build));
  // The path is made while the name is still intact, because the return statement moves the name
  // away.
  const auto path = benchFolder() / (name + ".3mf");
  package.writeTo(path);
  return {std::move(name), triangles, instances, package.shared(), path};
}

// Generated on the first call and kept for the whole run, so references to its elements stay
// valid. The benchmark arguments 0 to 2 index this list, and printWholeLoads recognises the file
// "1M" by its name.
const std::vector<BenchFile>& files() {
  static const std::vector<BenchFile> made = {
      makeFile("100k", 100'000, 1),
      makeFile("1M", 1'000'000, 1),
      makeFile("200x500k", 500'000, 200),
  };
  return made;
}

// lib3mf's reader stage: parse the package and take every mesh's vertices and triangles out.
std::size_t readWithLib3MF(const Bytes& bytes) {
  using namespace NMR;
  // Handles start as null so that the cleanup at the end can tell whether a reader was ever
  // created. Nesting the steps lets each failure fall through to those releases and return the
  // triangles counted so far.
  PLib3MFModel* model = nullptr;
  PLib3MFModelReader* reader = nullptr;
  std::size_t triangles = 0;
  if (lib3mf_createmodel(&model) != LIB3MF_OK) return 0;
  if (lib3mf_model_queryreader(model, "3mf", &reader) == LIB3MF_OK &&
      lib3mf_reader_readfrombuffer(reader,
                                   reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes->data())),
                                   bytes->size()) == LIB3MF_OK) {
    PLib3MFModelResourceIterator* iterator = nullptr;
    if (lib3mf_model_getmeshobjects(model, &iterator) == LIB3MF_OK) {
      // The iterator visits mesh objects, not build items, so the file with 200 instances still
      // counts its mesh once.
      BOOL hasNext = false;
      while (lib3mf_resourceiterator_movenext(iterator, &hasNext) == LIB3MF_OK && hasNext) {
        PLib3MFModelResource* mesh = nullptr;
        if (lib3mf_resourceiterator_getcurrent(iterator, &mesh) != LIB3MF_OK) break;
        // The counts are fetched first because the caller provides the buffers that the next two
        // calls fill.
        DWORD vertexCount = 0, triangleCount = 0;
        lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
        lib3mf_meshobject_gettrianglecount(mesh, &triangleCount);
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> indices(triangleCount);
        lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr);
        lib3mf_meshobject_gettriangleindices(mesh, indices.data(), triangleCount, nullptr);
        triangles += triangleCount;
        // Each object obtained from the iterator is released here, before the next one is fetched;
        // the iterator, the reader and the model follow in that order.
        lib3mf_release(mesh);
      }
      lib3mf_release(iterator);
    }
  }
  if (reader) lib3mf_release(reader);
  lib3mf_release(model);
  return triangles;
}

// lib3mf from the file: what the viewer's whole load is compared with.
std::size_t readFileWithLib3MF(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bytes = std::make_shared<std::vector<std::byte>>(raw.size());
  std::memcpy(bytes->data(), raw.data(), raw.size());
  raw = {};
  return readWithLib3MF(bytes);
}

// Our whole load, from the file to a ready SceneLoadResult, as the viewer runs it.
std::size_t loadFileOurs(const std::filesystem::path& path) {
  const auto loader = std::make_shared<vf::ThreeMFFileLoader>();
  const auto result =
      loader->loadScene(vf::Url::fromLocalPath(path), vf::ColorMode::fullColor, vf::ThreeMFColors())
          .get();
  // get() waits for the load to finish, so the caller times all of it. The number of entries is
  // returned to give the caller a result to keep.
  return result.colorController->entries.size();
}

std::size_t readWithOurs(const Bytes& bytes) {
  // A single mesh is expected; at(0) throws if the model has none, so an empty result cannot pass
  // for a fast read.
  const vf::threemf::Model model = vf::threemf::loadModel(bytes);
  return model.meshes.at(0).triangles.size();
}

// Standard output goes to /dev/null while a load prints its timing lines in a loop.
class QuietStdout {
 public:
  // Works on file descriptor 1, so it silences the whole process and any library that writes
  // there. The flush comes first, so text printed earlier still reaches the real output; the old
  // descriptor is saved for the destructor.
  QuietStdout() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
  }
  // Flushes before restoring: text still in the buffer belongs to the silenced stretch and would
  // otherwise appear on the real output.
  ~QuietStdout() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

void readerOurs(benchmark::State& state) {
  const BenchFile& file = files()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(file.name);
  for (auto _ : state)
    benchmark::DoNotOptimize(readWithOurs(file.bytes));
  // Counts the triangles of the one mesh without the instances, as the reader takes each mesh out
  // only once. readerLib3MF does the same, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * file.triangles);
}

void readerLib3MF(benchmark::State& state) {
  const BenchFile& file = files()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(file.name);
  for (auto _ : state)
    benchmark::DoNotOptimize(readWithLib3MF(file.bytes));
  state.SetItemsProcessed(state.iterations() * file.triangles);
}

void loadScene(benchmark::State& state) {
  const BenchFile& file = files()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(file.name);
  // Lives until the function returns, so it covers the whole loop and is gone before the library
  // prints the result line.
  const QuietStdout quiet;
  for (auto _ : state) {
    auto result = vf::ThreeMFSceneBuilder::loadScene(file.bytes, vf::ColorMode::fullColor,
                                                     vf::ThreeMFColors());
    benchmark::DoNotOptimize(result.scene);
  }
  // Here the instances count, since the scene shows them all: the last file stands for 500000 *
  // 200 = 100000000 triangles per iteration.
  state.SetItemsProcessed(state.iterations() * file.triangles * file.instances);
}

BENCHMARK(readerOurs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(readerLib3MF)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(loadScene)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A field of /proc/self/status in MiB ("VmHWM:", the peak since the last reset, or "VmRSS:").
double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // stod skips the padding after the colon and stops at the unit, so "VmHWM: 204800 kB" gives
    // 200. A field that is not found gives 0.
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024;
  }
  return 0;
}

// Starts measuring a peak: answers the resident memory it is measured above.
double resetPeak() {
  // Writing 5 to clear_refs makes the kernel set the peak back to the current resident size. The
  // temporary stream closes at the end of this statement, so the reset has happened before the
  // next line reads the memory.
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusMiB("VmRSS:");
}

// The peak resident memory above `base` since the last reset, in MiB.
double peakAbove(double base) {
  return statusMiB("VmHWM:") - base;
}

// The intermediate char buffer is gone by the time this returns, so measurePeak takes its base
// with only the final bytes in memory.
Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bytes = std::make_shared<std::vector<std::byte>>(raw.size());
  std::memcpy(bytes->data(), raw.data(), raw.size());
  return bytes;
}

// In a fresh process (this program, run as "--peak READER FILE"): one read of the file, and its
// peak resident memory above what the process held before it, in MiB. "file-ours" and
// "file-lib3mf" start from the file and answer the whole process's peak.
int measurePeak(const std::string& reader, const std::filesystem::path& path) {
  // No reset on this path: the reading of the file itself is meant to count, so the peak covers
  // the process from its start.
  if (reader == "file-ours" || reader == "file-lib3mf") {
    {
      // The inner block ends the silence before the printf. The number has to reach the real
      // standard output, as the parent reads it from there.
      const QuietStdout quiet;
      benchmark::DoNotOptimize(reader == "file-ours" ? loadFileOurs(path)
                                                     : readFileWithLib3MF(path));
    }
    std::printf("%.1f\n", statusMiB("VmHWM:"));
    return 0;
  }
  const Bytes bytes = readBytes(path);
  // Taken after the package is in memory, so the package itself is not counted in the result.
  const double base = resetPeak();
  {
    const QuietStdout quiet;
    if (reader == "ours") readWithOurs(bytes);
    if (reader == "lib3mf") readWithLib3MF(bytes);
    if (reader == "loadScene") {
      auto result =
          vf::ThreeMFSceneBuilder::loadScene(bytes, vf::ColorMode::fullColor, vf::ThreeMFColors());
      benchmark::DoNotOptimize(result.scene);
    }
  }
  std::printf("%.1f\n", peakAbove(base));
  return 0;
}

// The path of this program, set by main from argv[0] before the first comparison, for peakInChild
// to start it again.
std::string self;

// Runs this program again for one measurement, so that neither earlier loads nor the generated
// files in this process raise the peak. The quotes keep paths with spaces whole in the shell.
// Returns -1 if the child cannot be started or prints no number, and the tables show that value as
// it is.
double peakInChild(const std::string& reader, const std::filesystem::path& path) {
  const std::string command = "'" + self + "' --peak " + reader + " '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  double peak = -1;
  if (std::fscanf(pipe, "%lf", &peak) != 1) peak = -1;
  ::pclose(pipe);
  return peak;
}

// The middle of the sorted times, which a single slow run hardly moves: of 7 runs it is the
// fourth, of 3 the second. At least one repetition is needed, since an empty list has no middle.
template <typename F>
double medianSeconds(F&& run, int repetitions) {
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The targets of the whole load of the 1 M-triangle file: time against lib3mf's and the
// whole process's peak.
constexpr double kTargetRatio = 0.25;
constexpr double kTargetPeakMiB = 100;

void printWholeLoads() {
  std::printf("whole process, file to a ready SceneLoadResult (lib3mf: file to its meshes):\n");
  std::printf("%-10s %12s %12s %8s %14s %14s\n", "file", "ours (ms)", "lib3mf (ms)", "ratio",
              "ours peak MiB", "lib3mf peak MiB");
  for (const BenchFile& file : files()) {
    // Times are taken in this process, where repeats are cheap, and the peaks in new ones, where a
    // single load is enough.
    const double ours = medianSeconds(
        [&] {
          const QuietStdout quiet;
          loadFileOurs(file.path);
        },
        7);
    const double theirs = medianSeconds([&] { readFileWithLib3MF(file.path); }, 3);
    const double oursPeak = peakInChild("file-ours", file.path);
    const double theirsPeak = peakInChild("file-lib3mf", file.path);
    // The ratio is ours divided by lib3mf's, so smaller is better: 50 ms against 200 ms prints
    // 0.250x, which is the target.
    std::printf("%-10s %12.1f %12.1f %7.3fx %14.1f %14.1f", file.name.c_str(), ours * 1e3,
                theirs * 1e3, ours / theirs, oursPeak, theirsPeak);
    if (file.name == "1M") std::printf("   (target %.2fx, %.0f MiB)", kTargetRatio, kTargetPeakMiB);
    std::printf("\n");
  }
  std::printf("\n");
  std::fflush(stdout);
}

void printComparison() {
  std::printf("reader stage (median), and peak memory above the resident memory before it:\n");
  std::printf("%-10s %12s %12s %14s %12s %12s %12s\n", "file", "ours (ms)", "lib3mf (ms)",
              "ours/lib3mf", "ours MiB", "lib3mf MiB", "package MiB");
  for (const BenchFile& file : files()) {
    // Both readers start from the bytes in memory, so disk access plays no part here, unlike in
    // printWholeLoads.
    const double ours = medianSeconds([&] { readWithOurs(file.bytes); }, 5);
    const double theirs = medianSeconds([&] { readWithLib3MF(file.bytes); }, 3);
    const double oursPeak = peakInChild("ours", file.path);
    const double theirsPeak = peakInChild("lib3mf", file.path);
    std::printf("%-10s %12.1f %12.1f %14.2f %12.0f %12.0f %12.1f\n", file.name.c_str(), ours * 1e3,
                theirs * 1e3, ours / theirs, oursPeak, theirsPeak, file.bytes->size() / 1048576.0);
  }
  std::printf("\nloadScene, full colour (stage timings as the loader prints them):\n");
  for (const BenchFile& file : files()) {
    std::printf("-- %s\n", file.name.c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    // Not silenced, because the loader's own stage timings are what this part is meant to show.
    // They come from one load, not a median.
    auto result = vf::ThreeMFSceneBuilder::loadScene(file.bytes, vf::ColorMode::fullColor,
                                                     vf::ThreeMFColors());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("   %.1f ms, %zu nodes, peak %.0f MiB above the package in memory\n", seconds * 1e3,
                result.colorController->entries.size(), peakInChild("loadScene", file.path));
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before anything else: calling files() first would generate all the packages in the
  // child and swamp the peak it is to measure.
  if (argc == 4 && std::string(argv[1]) == "--peak") return measurePeak(argv[2], argv[3]);
  // "--write FOLDER" copies the generated files there and stops (for profiling one read with
  // "--peak READER FILE" under a profiler).
  if (argc == 3 && std::string(argv[1]) == "--write") {
    std::filesystem::create_directories(argv[2]);
    for (const BenchFile& file : files()) {
      std::filesystem::copy_file(file.path, std::filesystem::path(argv[2]) / file.path.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(benchFolder());
    return 0;
  }
  self = argv[0];
  // Removes the flags the library knows from argv, so an option of this program moves up to
  // argv[1], where it is looked for below.
  benchmark::Initialize(&argc, argv);
  // Generates the inputs now, so that no benchmark pays for them.
  files();
  // "--skip-comparison" runs the registered benchmarks alone (for profiling one of them).
  if (!(argc > 1 && std::string(argv[1]) == "--skip-comparison")) {
    printWholeLoads();
    printComparison();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Last, because the child processes read their files from this folder.
  std::filesystem::remove_all(benchFolder());
  return 0;
}
