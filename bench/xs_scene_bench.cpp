// XS loading, from the package file to a ready SceneLoadResult. The package is generated with
// libzip: one P2 canvas with 100,000 path elements in ten chunks of 10,000, every other path
// drawing its data from the shared vector files (ten of them, 5,000 entries each), on eight
// layers. Loading reads every chunk twice (the scene, then the file information).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/viewer/model_colors.h"
#include "core/xs/xs_file_loader.h"
#include "platform/url/url.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChunks = 10;
constexpr int kPathsPerChunk = 10'000;
// Must divide half the number of paths evenly. 100,000 / 2 / 10 gives 5,000 entries per file; with
// a remainder, the last odd paths would refer to hashes that no file holds.
constexpr int kVectorFiles = 10;
const char* const kLayers[] = {"#fe0002", "#00c715", "#2366ff", "#ff7f56",
                               "#a958ff", "#00befe", "#000000", "#e1c000"};

// Serves both the inline dPath and the entries of the vector files, so path i has the same shape
// wherever its data is stored.
std::string pathData(int i) {
  const int x = (i * 37) % 560;
  const int y = (i * 53) % 260;
  return "M" + std::to_string(x) + " " + std::to_string(y) + " L" + std::to_string(x + 20) + " " +
         std::to_string(y) + " C" + std::to_string(x + 25) + " " + std::to_string(y + 5) + " " +
         std::to_string(x + 25) + " " + std::to_string(y + 15) + " " + std::to_string(x + 20) +
         " " + std::to_string(y + 20) + " Z";
}

// Even paths carry their data inline. Odd ones leave dPath empty and name the hash "h" + i, so
// path 7 refers to "h7"; writePackage() must build its entry keys in the same way.
std::string pathElement(int i) {
  std::string json = R"({"id":"path-)" + std::to_string(i) +
                     R"(","type":"PATH","x":0,"y":0,"width":25,"height":20,"angle":0,)"
                     R"("scale":{"x":1,"y":1},"skew":{"x":0,"y":0},"offsetX":0,"offsetY":0,)"
                     R"("layerTag":")" +
                     std::string(kLayers[i % 8]) + R"(","visible":true,"zOrder":)" +
                     std::to_string(i) + ",";
  if (i % 2 == 0) return json + R"("dPath":")" + pathData(i) + "\"}";
  return json + R"("dPath":"","vectorRef":{"vectorHash":"h)" + std::to_string(i) +
         R"(","bucketType":"PATH"}})";
}

// Use it in the order constructor, add() for each entry, close(). The package is written to disk
// by close(), not by add().
class ZipWriter {
 public:
  explicit ZipWriter(const fs::path& path) {
    int error = 0;
    // Truncating starts from an empty archive even if an earlier run left its package under the
    // same name.
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive_) throw std::runtime_error("cannot create " + path.string());
  }
  void add(const std::string& name, std::string content) {
    contents_.push_back(std::move(content));
    const std::string& kept = contents_.back();
    // The last argument, 0, tells libzip not to free the buffer: it stays owned by contents_.
    zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (!source || zip_file_add(archive_, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("cannot add " + name);
  }
  void close() {
    if (zip_close(archive_) < 0) throw std::runtime_error("cannot write the package");
  }

 private:
  zip_t* archive_ = nullptr;
  std::vector<std::string> contents_;  // zip_close reads the buffers
};

// The parts find each other by name: "c" in project.json leads to canvases/c.json and to the
// chunks under canvases/c/, and the active device "P2" to devices/device-P2.json. Renaming one
// means renaming the others.
fs::path writePackage() {
  const fs::path path = fs::temp_directory_path() / "vf-xs-scene-bench.xs";
  ZipWriter zip(path);
  zip.add(
      "project.json",
      R"({"projectName":"Bench","activeDeviceId":"P2","version":"1","modules":{"canvases":["c"]}})");
  zip.add("devices/device-P2.json", R"({"extId":"P2","extName":"xTool P2"})");
  std::string indexes;
  for (int c = 0; c < kChunks; ++c)
    indexes += (c ? "," : "") + std::to_string(c);
  zip.add("canvases/c.json",
          R"({"id":"c","title":"Bench","chunkLayout":{"chunkIndexes":[)" + indexes + "]}}");
  // Paths are numbered across the whole canvas, so ids and zOrder stay unique: chunk 3 holds paths
  // 30,000 to 39,999. The file's number must be one of the chunkIndexes listed above.
  for (int c = 0; c < kChunks; ++c) {
    std::string displays;
    for (int i = c * kPathsPerChunk; i < (c + 1) * kPathsPerChunk; ++i)
      displays += (displays.empty() ? "" : ",") + pathElement(i);
    zip.add("canvases/c/displays-" + std::to_string(c) + ".json",
            R"({"canvasId":"c","chunkIndex":)" + std::to_string(c) + R"(,"displays":[)" + displays +
                "]}");
  }
  const int total = kChunks * kPathsPerChunk;
  const int perFile = total / 2 / kVectorFiles;
  for (int f = 0; f < kVectorFiles; ++f) {
    std::string entries;
    for (int k = 0; k < perFile; ++k) {
      // Counts through the odd paths only, each exactly once: file 1 starts at 2 * 5,000 + 1 =
      // 10,001, and the last entry of file 9 is 2 * 49,999 + 1 = 99,999.
      const int i = 2 * (f * perFile + k) + 1;
      entries +=
          (entries.empty() ? "\"h" : ",\"h") + std::to_string(i) + "\":\"" + pathData(i) + "\"";
    }
    zip.add("vectors/PATH/data-" + std::to_string(f) + ".json", R"({"entries":{)" + entries + "}}");
  }
  zip.close();
  return path;
}

void BM_XSLoad(benchmark::State& state) {
  // Static, so the package is written once even if the function is called again, and ahead of the
  // loop, so writing it is not timed.
  static const fs::path package = writePackage();
  const vf::Url url = vf::Url::fromLocalPath(package);
  // One loader serves all the iterations; the result is created and destroyed inside the loop, so
  // freeing it counts towards the time.
  const vf::XSFileLoader loader;
  for (auto _ : state) {
    auto result = loader.loadSceneNow(url, vf::ColorMode::fullColor, vf::XCSColorScene());
    benchmark::DoNotOptimize(result.scene);
  }
  state.counters["paths"] = kChunks * kPathsPerChunk;
}
BENCHMARK(BM_XSLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
