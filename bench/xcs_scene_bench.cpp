// XCS loading, from the file to a ready SceneLoadResult, beside decoding the same file alone.
// The project is generated: one P2S canvas with 100,000 path elements as the design software
// writes them (every common key, paint blocks, a data path of lines and curves per element, on
// eight layers). The loader's "[XCS]" lines go to /dev/null while it is timed. A last case
// times the layer rows of a canvas with as many layers as elements.
//
// After the Google Benchmark table it prints the median of each and their ratio. `xcs_scene_bench
// --write FILE` only writes the project.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/viewer/model_colors.h"
#include "core/xcs/document_record.h"
#include "core/xcs/xcs_file_loader.h"
#include "platform/io/read_file.h"

namespace {

namespace fs = std::filesystem;

// Besides the loop bound, this sizes the reservation in project() and is printed in main's
// summary.
constexpr int kPathCount = 100'000;
// Elements take their tag by i % 8, and project() writes one layerData entry for each of these.
// Both places spell out the 8, so a change in the length of this list must reach them too.
const char* const kLayers[] = {"#fe0002", "#00c715", "#0000ff", "#ff9900",
                               "#aa00ff", "#00cccc", "#333333", "#ff00aa"};

// Position and layer follow from i alone, so each run measures the same project. For i = 20, x is
// 740 % 560 = 180, y is 1060 % 260 = 20 and the layer is kLayers[4], which gives "M180 20 L200 20
// C205 25 205 35 200 40 L180 40 Z".
std::string pathElement(int i) {
  const int x = (i * 37) % 560;
  const int y = (i * 53) % 260;
  const std::string layer = kLayers[i % 8];
  std::string d =
      "M" + std::to_string(x) + " " + std::to_string(y) + " L" + std::to_string(x + 20) + " " +
      std::to_string(y) + " C" + std::to_string(x + 25) + " " + std::to_string(y + 5) + " " +
      std::to_string(x + 25) + " " + std::to_string(y + 15) + " " + std::to_string(x + 20) + " " +
      std::to_string(y + 20) + " L" + std::to_string(x) + " " + std::to_string(y + 20) + " Z";
  // Only the id, zOrder, the two layer fields and dPath differ between elements; the colours of
  // fill and stroke stay the same whatever the layer.
  return R"({"id":"path-)" + std::to_string(i) +
         R"(-0000-aaaa-bbbb","name":"","type":"PATH","x":0,"y":0,"angle":0,)"
         R"("scale":{"x":1,"y":1},"skew":{"x":0,"y":0},"pivot":{"x":0,"y":0},)"
         R"("localSkew":{"x":0,"y":0},"offsetX":0,"offsetY":0,"lockRatio":true,)"
         R"("isClosePath":true,"zOrder":)" +
         std::to_string(i) + R"(,"groupTag":"","layerTag":")" + layer + R"(","layerColor":")" +
         layer +
         R"(","visible":true,"originColor":"#000000","enableTransform":true,)"
         R"("visibleState":true,"lockState":false,"resourceOrigin":"",)"
         R"("fill":{"paintType":"color","visible":false,"color":0,"alpha":1},)"
         R"("stroke":{"paintType":"color","visible":true,"color":16646146,"alpha":1,)"
         R"("width":0.1,"cap":"butt","join":"miter","miterLimit":4,"alignment":0},)"
         R"("width":25,"height":20,"isFill":false,"lineColor":16646146,"fillColor":"#000000",)"
         R"("dPath":")" +
         d + R"(","fillRule":"nonzero","graphicX":0,"graphicY":0,"isCompoundPath":false})";
}

// The element list and the layer table are built apart and then spliced into one JSON text. The
// keys of the table are the same strings the elements carry as layerTag, which ties each element
// to its layer.
std::string project() {
  std::string displays;
  // One reservation of 90,000,000 bytes spares the repeated copying of a growing string. It is
  // only an estimate: longer elements would still fit by growing it.
  displays.reserve(std::size_t{kPathCount} * 900);
  for (int i = 0; i < kPathCount; ++i) {
    if (i > 0) displays += ',';
    displays += pathElement(i);
  }
  std::string layers;
  for (int i = 0; i < 8; ++i) {
    if (i > 0) layers += ',';
    layers += std::string("\"") + kLayers[i] + R"(":{"name":"Layer )" + std::to_string(i) +
              R"(","order":)" + std::to_string(i) + R"(,"visible":true})";
  }
  // "cv1" appears as canvasId, as the canvas's id and as the key in the device's map; the three
  // must stay equal for the device entry to belong to this canvas.
  return R"({"canvasId":"cv1","canvas":[{"id":"cv1","title":"{1} Bench","layerData":{)" + layers +
         R"(},"displays":[)" + displays +
         R"(],"groupData":{}}],"extId":"P2S","extName":"xTool P2S","version":"2.1",)"
         R"("device":{"id":"dev","data":{"dataType":"Map","value":[["cv1",{"mode":"LASER_PLANE",)"
         R"("data":{"LASER_PLANE":{"material":7}}}]]}}})";
}

// The lambda runs on the first call only, so the project is generated once and later calls just
// return the path. The benchmarks call this ahead of their loops, which keeps the generation out
// of the timings.
const fs::path& projectFile() {
  static const fs::path path = [] {
    const fs::path file = fs::temp_directory_path() / "vf_xcs_scene_bench.xcs";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(file, std::ios::binary) << project();
    return file;
  }();
  return path;
}

// Standard output to /dev/null for the life of the object.
class SilencedStdout {
 public:
  // Flushing first sends text that is already buffered to the real output. The swap is made on
  // descriptor 1 itself, so it catches whatever writes there, not only printf.
  SilencedStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  // The flush must come before the descriptor is restored, or text buffered during the silence
  // would show up on the real output.
  ~SilencedStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// Seconds per iteration, appended by the two benchmarks and read by main after the run. They are
// kept here because main compares medians, while the benchmark table reports means.
std::vector<double> decodeTimes, loadTimes;

void BM_DecodeOnly(benchmark::State& state) {
  const fs::path& file = projectFile();
  SilencedStdout silenced;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto bytes = vf::io::readRegularFile(file, vf::kMaxXCSFileBytes);
    auto document = vf::decodeXCSDocument(bytes);
    benchmark::DoNotOptimize(document);
    // The clock is read while the bytes and the document still exist. Freeing them falls outside
    // this sample but inside the time Google Benchmark itself measures, so the two figures can
    // differ a little.
    decodeTimes.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reads the same file as BM_DecodeOnly, which makes the two medians comparable. The loader is
// constructed anew in each iteration, so nothing held in the object carries over to the next.
void BM_FileToSceneLoadResult(benchmark::State& state) {
  const vf::Url url = vf::Url::fromLocalPath(projectFile());
  SilencedStdout silenced;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result =
        vf::XCSFileLoader().loadSceneNow(url, vf::ColorMode::fullColor, vf::XCSColorScene());
    benchmark::DoNotOptimize(result);
    loadTimes.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_FileToSceneLoadResult)->Unit(benchmark::kMillisecond)->Iterations(5);

// A canvas of 20,000 layers over 20,000 elements: the layer rows count the elements per tag
// once, not once per layer.
void BM_LayerRowsOfManyLayers(benchmark::State& state) {
  constexpr int kCount = 20'000;
  std::string displays;
  std::string layers;
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) {
      displays += ',';
      layers += ',';
    }
    displays += pathElement(i);
    // The keys run from "#l0" to "#l19999", all distinct, so layerData really holds 20,000
    // members.
    layers += "\"#l" + std::to_string(i) + R"(":{"name":"L","order":1,"visible":true})";
  }
  const std::string json =
      R"({"canvasId":"cv1","canvas":[{"id":"cv1","title":"Layers","layerData":{)" + layers +
      R"(},"displays":[)" + displays +
      R"(],"groupData":{}}],"extId":"P2S","extName":"xTool P2S","version":"2.1",)"
      R"("device":{"id":"dev","data":{"dataType":"Map","value":[]}}})";
  // Decoded once, ahead of the loop: only the building of the rows is timed.
  const vf::xcs::DocumentDTO document = vf::decodeXCSDocument(json);
  for (auto _ : state)
    benchmark::DoNotOptimize(vf::xcsLayerRows(document));
}
BENCHMARK(BM_LayerRowsOfManyLayers)->Unit(benchmark::kMillisecond);

// Takes a copy, so sorting leaves the caller's samples in order. Five samples give the third
// smallest, an even number gives the upper of the middle two, and none give 0, which main tests
// for.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before Google Benchmark sees the arguments, and without creating the temporary project
  // file.
  if (argc == 3 && std::string(argv[1]) == "--write") {
    std::ofstream(argv[2], std::ios::binary) << project();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double decode = median(decodeTimes);
  const double load = median(loadTimes);
  // If a filter kept both file benchmarks from running, projectFile() generates the project here,
  // so the size can be printed all the same.
  std::printf("\nproject: %d path elements, %.1f MB\n", kPathCount,
              static_cast<double>(fs::file_size(projectFile())) / 1e6);
  std::printf("decode alone (read + decode): %8.1f ms\n", decode * 1e3);
  std::printf("file to SceneLoadResult:      %8.1f ms\n", load * 1e3);
  // A median of 0 means that no decode was timed, and there is nothing to divide by. With 1.0 s
  // for decoding and 1.5 s for loading, this prints 0.50× and 1.50.
  if (decode > 0) {
    std::printf("scene beyond decode: %.2f× the decode (load / decode = %.2f)\n",
                (load - decode) / decode, load / decode);
  }
  // Comes last because the size above is read from the file; projectFile() would not write it
  // again after this.
  fs::remove(projectFile());
  return 0;
}
