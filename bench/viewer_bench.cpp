// STL and OBJ loading, from the file to a ready SceneLoadResult, against assimp reading the
// same file (no post-processing) in the same run. The mesh is generated: a rippled sheet of
// 1000 × 500 quads, 1,000,000 triangles, written once as binary STL and once as OBJ.
//
// After the Google Benchmark table it prints, per format, the median time of each side and
// their ratio beside its target (STL at most 0.12x assimp, OBJ at most 0.3x), and the peak
// memory of each side measured in a fresh process (the program runs itself with --peak so that
// neither side's memory counts for the other). Ratios of our multi-threaded loads against
// assimp's single thread are only meaningful on an otherwise idle machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <assimp/scene.h>
#include <algorithm>
#include <assimp/Importer.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/viewer/obj_file_loader.h"
#include "core/viewer/stl_file_loader.h"
#include "platform/text/number_formatting.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 1000;
constexpr int kRows = 500;

float height(int x, int y) {
  return 2.0f * std::sin(static_cast<float>(x) * 0.05f) * std::cos(static_cast<float>(y) * 0.07f);
}

struct Files {
  fs::path folder;
  fs::path stl;
  fs::path obj;
};

void writeFiles(const Files& files) {
  const auto vertex = [](int x, int y) {
    return std::array<float, 3>{static_cast<float>(x) * 0.1f, static_cast<float>(y) * 0.1f,
                                height(x, y)};
  };
  std::string stl(80, ' ');
  const std::uint32_t count = 2u * kColumns * kRows;
  stl.append(reinterpret_cast<const char*>(&count), 4);
  stl.reserve(84 + std::size_t{50} * count);
  const auto facet = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
    const float zero[3] = {0, 0, 0};
    stl.append(reinterpret_cast<const char*>(zero), 12);
    for (const auto& v : {a, b, c})
      stl.append(reinterpret_cast<const char*>(v.data()), 12);
    stl.append(2, '\0');
  };
  std::string obj;
  for (int y = 0; y <= kRows; ++y) {
    for (int x = 0; x <= kColumns; ++x) {
      const auto v = vertex(x, y);
      obj += "v " + vf::text::formatShortest(v[0]) + " " + vf::text::formatShortest(v[1]) + " " +
             vf::text::formatShortest(v[2]) + "\n";
    }
  }
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      facet(vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1));
      facet(vertex(x, y), vertex(x + 1, y + 1), vertex(x, y + 1));
      const int a = y * (kColumns + 1) + x + 1;  // OBJ indices start at 1
      const int b = a + 1;
      const int c = a + kColumns + 2;
      const int d = a + kColumns + 1;
      obj += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
      obj += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
    }
  }
  std::ofstream(files.stl, std::ios::binary)
      .write(stl.data(), static_cast<std::streamsize>(stl.size()));
  std::ofstream(files.obj, std::ios::binary)
      .write(obj.data(), static_cast<std::streamsize>(obj.size()));
}

const Files& files() {
  static const Files instance = [] {
    Files f;
    f.folder = fs::temp_directory_path() / ("vf-viewer-bench-" + std::to_string(::getpid()));
    fs::create_directories(f.folder);
    f.stl = f.folder / "sheet.stl";
    f.obj = f.folder / "sheet.obj";
    writeFiles(f);
    return f;
  }();
  return instance;
}

// One load from the file to a ready result (or to assimp's scene); answers a count so the
// work cannot be optimised away.
std::int64_t loadOurs(const fs::path& path) {
  const auto url = vf::Url::fromLocalPath(path);
  std::shared_ptr<const vf::ModelFileLoader> loader;
  if (path.extension() == ".obj") {
    loader = std::make_shared<vf::OBJFileLoader>();
  } else {
    loader = std::make_shared<vf::STLFileLoader>();
  }
  const auto result = loader->loadScene(url, vf::ColorMode::fullColor, vf::ThreeMFColors()).get();
  return result.fileInfo->asSTL()->triangleCount;
}

std::int64_t loadAssimp(const fs::path& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), 0);
  if (scene == nullptr) return -1;
  std::int64_t faces = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i)
    faces += scene->mMeshes[i]->mNumFaces;
  return faces;
}

void stlOurs(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(loadOurs(files().stl));
}
void stlAssimp(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(loadAssimp(files().stl));
}
void objOurs(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(loadOurs(files().obj));
}
void objAssimp(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(loadAssimp(files().obj));
}

BENCHMARK(stlOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stlAssimp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(objOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(objAssimp)->Unit(benchmark::kMillisecond)->UseRealTime();

double medianSeconds(std::int64_t (*load)(const fs::path&), const fs::path& path, int runs) {
  return vf::bench::medianSeconds(runs, [&] { return load(path); });
}

// Peak resident memory, in MiB, of a fresh run of this program loading one file one way.
double peakMiB(const std::string& self, const char* side, const fs::path& path) {
  return vf::bench::childPeakMiB(self, side, path);
}

void printSummary(const std::string& self) {
  std::printf("\n%-5s %12s %12s %8s %14s %14s\n", "", "ours (ms)", "assimp (ms)", "ratio",
              "ours peak MiB", "assimp peak MiB");
  for (const auto& [name, path, target] :
       {std::tuple{"STL", files().stl, 0.12}, std::tuple{"OBJ", files().obj, 0.3}}) {
    const double ours = medianSeconds(loadOurs, path, 7);
    const double peer = medianSeconds(loadAssimp, path, 7);
    std::printf("%-5s %12.1f %12.1f %7.3fx %14.1f %14.1f   (target %.2fx)\n", name, ours * 1e3,
                peer * 1e3, ours / peer, peakMiB(self, "ours", path), peakMiB(self, "assimp", path),
                target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // "--write FOLDER" writes the two files there and stops (for profiling one load with
  // "--peak ours FILE" under a profiler).
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    Files written{argv[2], fs::path(argv[2]) / "sheet.stl", fs::path(argv[2]) / "sheet.obj"};
    fs::create_directories(written.folder);
    writeFiles(written);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
    const fs::path path(argv[3]);
    const auto count = std::strcmp(argv[2], "ours") == 0 ? loadOurs(path) : loadAssimp(path);
    std::printf("%ld\n", vf::bench::residentHighWaterKiB());
    return count > 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  files();
  benchmark::RunSpecifiedBenchmarks();
  const auto self = fs::read_symlink("/proc/self/exe").string();
  printSummary(self);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(files().folder, ignored);
  return 0;
}
