// Reads a generated 1,000,000-triangle binary STL and the same mesh as OBJ with our readers and
// with assimp (ReadFile without post-processing), in the same run. Prints the time ratios, then
// each reader's peak memory: every measurement runs once in a fresh child process (this program
// started again with --measure), which reports its own resident-set high-water mark.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <assimp/Importer.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/asset/asset_file.h"
#include "platform/io/read_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int columns = 1000;
constexpr int rows = 500;  // 2 * 1000 * 500 = 1,000,000 triangles

struct Grid {
  std::vector<float> xyz;  // (columns + 1) * (rows + 1) vertices
  std::vector<std::uint32_t> triangles;
};

// A wavy height field, so that facet normals vary.
Grid makeGrid() {
  Grid grid;
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= columns; ++x) {
      grid.xyz.insert(grid.xyz.end(),
                      {x * 0.1f, y * 0.1f, 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f)});
    }
  }
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      const std::uint32_t a = y * (columns + 1) + x;
      const std::uint32_t b = a + 1, c = a + columns + 2, d = a + columns + 1;
      grid.triangles.insert(grid.triangles.end(), {a, b, c, a, c, d});
    }
  }
  return grid;
}

void writeSTL(const Grid& grid, const fs::path& path) {
  // The header starts with "solid", as many exporters write it; the size says binary.
  std::string bytes(84 + 50 * (grid.triangles.size() / 3), '\0');
  bytes.replace(0, 28, "solid generated height field");
  const auto count = static_cast<std::uint32_t>(grid.triangles.size() / 3);
  bytes.replace(80, 4, reinterpret_cast<const char*>(&count), 4);
  const float normal[3] = {0, 0, 1};
  for (std::size_t i = 0, at = 84; i < grid.triangles.size(); i += 3, at += 50) {
    bytes.replace(at, 12, reinterpret_cast<const char*>(normal), 12);
    for (std::size_t k = 0; k < 3; ++k) {
      bytes.replace(at + 12 + 12 * k, 12,
                    reinterpret_cast<const char*>(&grid.xyz[3 * grid.triangles[i + k]]), 12);
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `between`, when not empty, is written after every line: "s 1" makes every other line one
// that tinyobjloader reads, the worst case for handing lines over to it.
void writeOBJ(const Grid& grid, const fs::path& path, std::string_view between = {}) {
  std::string text;
  char number[32];
  const auto append = [&](auto value) {
    text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
  };
  for (std::size_t i = 0; i < grid.xyz.size(); i += 3) {
    text += "v ";
    append(grid.xyz[i]);
    text += ' ';
    append(grid.xyz[i + 1]);
    text += ' ';
    append(grid.xyz[i + 2]);
    text += '\n';
    text += between;
  }
  for (std::size_t i = 0; i < grid.triangles.size(); i += 3) {
    text += 'f';
    for (int k = 0; k < 3; ++k) {
      text += ' ';
      append(grid.triangles[i + k] + 1);
    }
    text += '\n';
    text += between;
  }
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::size_t triangles(const vf::asset::MeshAsset& asset) {
  std::size_t count = 0;
  for (const auto& object : asset.objects) {
    if (!object.mesh) continue;
    for (const auto& submesh : object.mesh->submeshes())
      count += submesh.indexCount() / 3;
  }
  return count;
}

std::size_t treeBytes(const vf::asset::MeshAsset& asset) {
  std::size_t bytes = 0;
  for (const auto& object : asset.objects) {
    if (!object.mesh) continue;
    for (const auto& attribute : object.mesh->vertexAttributes())
      bytes += attribute.buffer->size();
    for (const auto& submesh : object.mesh->submeshes())
      bytes += submesh.indexData().size();
  }
  return bytes;
}

std::size_t triangles(const aiScene* scene) {
  std::size_t count = 0;
  for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m)
    count += scene->mMeshes[m]->mNumFaces;
  return count;
}

// One read of `path` by `reader` ("vistaform" or "assimp"); the triangle count.
std::size_t readOnce(const std::string& reader, const fs::path& path) {
  if (reader == "vistaform") return triangles(vf::asset::readMeshAssetFile(path));
  Assimp::Importer importer;
  return triangles(importer.ReadFile(path.string(), 0));
}

void registerRead(const std::string& format, const std::string& reader, const fs::path& path) {
  benchmark::RegisterBenchmark((format + "/" + reader).c_str(),
                               [reader, path](benchmark::State& state) {
                                 for (auto _ : state)
                                   benchmark::DoNotOptimize(readOnce(reader, path));
                               })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0)
      ->UseRealTime();
}

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      realTime[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> realTime;
};

// This process's resident-set high-water mark in KiB (VmHWM, which belongs to the address
// space: a child started with exec reports only its own peak, unlike getrusage after fork).
long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    const char* first = line.data() + 6;
    while (*first == ' ' || *first == '\t')
      ++first;
    long kib = -1;
    std::from_chars(first, line.data() + line.size(), kib);
    return kib;
  }
  return -1;
}

// Peak resident memory in MiB of this program started again as `--measure=<reader> <path>`.
double childPeakMiB(const std::string& reader, const fs::path& path) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(channel[1], STDOUT_FILENO);
    ::close(channel[0]);
    ::close(channel[1]);
    const std::string flag = "--measure=" + reader;
    ::execl("/proc/self/exe", "asset_bench", flag.c_str(), path.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(channel[1]);
  std::string output;
  char buffer[64];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  long kib = -1;
  std::from_chars(output.data(), output.data() + output.size(), kib);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || kib < 0) return -1;
  return static_cast<double>(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--measure=", 10) == 0) {
    const std::string reader = argv[1] + 10;
    if (reader != "nothing" && readOnce(reader, argv[2]) != 1000000) return 1;
    std::printf("%ld\n", peakKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);

  const fs::path folder =
      fs::temp_directory_path() / ("vf-asset-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path stl = folder / "height-field.stl";
  const fs::path obj = folder / "height-field.obj";
  const fs::path mixedOBJ = folder / "height-field-mixed.obj";
  {
    const Grid grid = makeGrid();
    writeSTL(grid, stl);
    writeOBJ(grid, obj);
    writeOBJ(grid, mixedOBJ, "s 1\n");
  }
  std::printf("STL %.1f MB, OBJ %.1f MB, 1,000,000 triangles\n", fs::file_size(stl) / 1e6,
              fs::file_size(obj) / 1e6);
  for (const auto& [format, path] : {std::pair{"STL", stl}, std::pair{"OBJ", obj}}) {
    for (const char* reader : {"vistaform", "assimp"}) {
      if (readOnce(reader, path) != 1000000)
        std::printf("%s/%s read a wrong count\n", format, reader);
      registerRead(format, reader, path);
    }
  }
  registerRead("OBJ, every other line \"s 1\"", "vistaform", mixedOBJ);
  // The whole-file read into fresh memory: what the OBJ reader pays before parsing, and what
  // the binary STL reader skips by converting each block of facets as it reads it.
  benchmark::RegisterBenchmark(
      "STL/floor: readRegularFile",
      [stl](benchmark::State& state) {
        for (auto _ : state) {
          benchmark::DoNotOptimize(vf::io::readRegularFile(stl, vf::asset::maximumAssetFileBytes));
        }
      })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0)
      ->UseRealTime();
  std::printf("our STL tree: %.1f bytes per triangle\n",
              static_cast<double>(treeBytes(vf::asset::readSTLFile(stl))) / 1e6);

  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double baseline = childPeakMiB("nothing", stl);
  std::printf("\n%-4s %12s %12s %8s   %s\n", "", "ours (ms)", "assimp (ms)", "ratio",
              "peak memory above start: ours / assimp (MiB)");
  for (const auto& [format, path] : {std::pair{"STL", stl}, std::pair{"OBJ", obj}}) {
    const double ours = reporter.realTime[std::string(format) + "/vistaform"];
    const double theirs = reporter.realTime[std::string(format) + "/assimp"];
    const double oursPeak = childPeakMiB("vistaform", path) - baseline;
    const double theirPeak = childPeakMiB("assimp", path) - baseline;
    std::printf("%-4s %12.1f %12.1f %7.3fx   %.0f / %.0f (%.2fx)\n", format, ours, theirs,
                ours / theirs, oursPeak, theirPeak, oursPeak / theirPeak);
  }
  fs::remove_all(folder);
  benchmark::Shutdown();
  return 0;
}
