// XCS decoding, bytes in memory to a DocumentDTO, against simdjson alone parsing the same bytes
// into its DOM (and touching every element) in the same run. The document is generated: about
// 40 MB, one canvas with 20,500 path elements as the design software writes them (every common
// field, a few hundred characters of path data each) and one bitmap whose base64 picture is
// 12 MB. Target: our decode at most 2x the bare parse.
//
// After the Google Benchmark table it prints the medians and their ratio, and the peak memory
// of each side measured in a fresh process (the program runs itself with --peak), both after
// reading the file. `xcs_bench --write FILE` only writes the document.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/xcs/document_record.h"
#include "platform/io/read_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPaths = 20500;
// This is the length of the base64 text, 12,582,912 characters, which stand for 9,437,184 decoded
// bytes. It is a multiple of 4, so the text needs no padding.
constexpr std::size_t kBitmapBytes = 12u << 20;

// Builds one PATH element as JSON text. The index makes id, name and zOrder distinct, while the
// path data comes from the caller's generator, so the content depends on how many elements were
// built before it.
std::string pathElement(int index, std::mt19937& random) {
  std::string d = "M0 0";
  for (int i = 0; i < 28; ++i) {
    // Coordinates have one random decimal, up to 399.9 and 299.9, but std::to_string prints six: a
    // draw of 1234 becomes 123.4 and is written as 123.400000. This gives the number parser long
    // digits to read.
    d += " L" + std::to_string(random() % 4000 / 10.0) + " " +
         std::to_string(random() % 3000 / 10.0);
  }
  d += " Z";
  // Index 7 gives el-00000007-aaaa-bbbb-cccc, 26 characters, well inside the buffer.
  char id[40];
  std::snprintf(id, sizeof id, "el-%08d-aaaa-bbbb-cccc", index);
  return std::string(R"({"id":")") + id + R"(","name":"Path )" + std::to_string(index) +
         R"(","type":"PATH","x":12.5,"y":40.25,"angle":0,"scale":{"x":1,"y":1},)"
         R"("skew":{"x":0,"y":0},"pivot":{"x":0,"y":0},"localSkew":{"x":0,"y":0},)"
         R"("offsetX":12.5,"offsetY":40.25,"lockRatio":true,"isClosePath":true,"zOrder":)" +
         std::to_string(index) +
         R"(,"groupTag":"","layerTag":"#fe0002","layerColor":"#fe0002","visible":true,)"
         R"("originColor":"#000000","enableTransform":true,"visibleState":true,"lockState":false,)"
         R"("resourceOrigin":"","fill":{"paintType":"color","visible":false,"color":0,"alpha":1},)"
         R"("stroke":{"paintType":"color","visible":true,"color":16646146,"alpha":1,"width":0.1,)"
         R"("cap":"butt","join":"miter","miterLimit":4,"alignment":0},"width":40,"height":30,)"
         R"("isFill":false,"lineColor":16646146,"fillColor":"#000000","dPath":")" +
         d + R"(","fillRule":"nonzero","graphicX":0,"graphicY":0,"isCompoundPath":false})";
}

std::string bitmapElement() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string base64(kBitmapBytes, 'A');
  // 7919 is odd, so every run of 64 positions uses each letter of the alphabet once: positions 0,
  // 1 and 2 take indexes 0, 47 and 30, giving "Ave". The text is valid base64, but what it decodes
  // to is not a PNG.
  for (std::size_t i = 0; i < base64.size(); ++i)
    base64[i] = kAlphabet[(i * 7919) % 64];
  return R"({"id":"bitmap-0001","type":"BITMAP","x":0,"y":0,"angle":0,"scale":{"x":1,"y":1},)"
         R"("skew":{"x":0,"y":0},"pivot":{"x":0,"y":0},"localSkew":{"x":0,"y":0},"offsetX":0,)"
         R"("offsetY":0,"lockRatio":true,"isClosePath":false,"zOrder":0,"layerTag":"#00c715",)"
         R"("layerColor":"#00c715","visible":true,"originColor":"#000000","enableTransform":true,)"
         R"("visibleState":true,"lockState":false,"resourceOrigin":"","fill":{"paintType":)"
         R"("color","visible":false,"color":0,"alpha":1},"stroke":{"paintType":"color",)"
         R"("visible":false,"color":0,"alpha":1,"width":0.1,"cap":"butt","join":"miter",)"
         R"("miterLimit":4,"alignment":0},"width":200,"height":150,"isFill":false,)"
         R"("grayValue":[],"sharpness":0,"brightness":0,"contrast":0,"saturation":0,)"
         R"("temperature":0,"tone":0,"colorInverted":false,"originWidth":4000,)"
         R"("originHeight":3000,"dpi":{"dpiX":300,"dpiY":300},"isGray":false,)"
         R"("base64":"data:image/png;base64,)" +
         base64 + R"("})";
}

// The fixed seed makes every run build the same document, so results from different runs compare
// like with like. The bitmap goes first, which lets each path simply add its own leading comma.
std::string makeDocument() {
  std::mt19937 random(42);
  std::string displays = bitmapElement();
  for (int i = 0; i < kPaths; ++i)
    displays += "," + pathElement(i, random);
  // The names have to agree across the text: "cv1" is the selected canvas, the canvas's own id and
  // the key in the device map, and the two layerData keys are the layer tags that the elements
  // carry.
  return R"({"canvasId":"cv1","canvas":[{"id":"cv1","title":"{1} Bench","layerData":)"
         R"({"#fe0002":{"name":"Engrave","order":1,"visible":true},"#00c715":{"name":"Picture",)"
         R"("order":2,"visible":true}},"displays":[)" +
         displays +
         R"(],"groupData":{}}],"extId":"P2S","extName":"xTool P2S","version":"2.0",)"
         R"("device":{"id":"dev","data":{"dataType":"Map","value":[["cv1",{"mode":)"
         R"("LASER_PLANE","data":{"LASER_PLANE":{"material":7}}}]]}}})";
}

// The first call generates and writes the document; later calls only return the path. The process
// id in the folder name keeps runs at the same time apart.
const fs::path& documentPath() {
  static const fs::path path = [] {
    const fs::path folder =
        fs::temp_directory_path() / ("vf-xcs-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "bench.xcs";
    const std::string text = makeDocument();
    vf::bench::writeFile(file, text);
    return file;
  }();
  return path;
}

// Reads the file once and keeps the bytes until the process ends, so views of them stay valid
// across all the benchmarks. The document must fit the size limit passed here.
const std::vector<std::byte>& documentBytes() {
  static const std::vector<std::byte> bytes =
      vf::io::readRegularFile(documentPath(), vf::kMaxXCSFileBytes);
  return bytes;
}

// The view owns nothing: the vector must outlive it and must not be resized meanwhile.
std::string_view view(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Counts the values of the DOM, so that the bare parse touches what the decoder reads.
std::size_t countValues(simdjson::dom::element element) {
  // The container itself counts as one and keys are not counted, so {"x":1,"y":1} gives 3 and an
  // empty array gives 1.
  std::size_t count = 1;
  if (element.is_array()) {
    for (const auto item : simdjson::dom::array(element))
      count += countValues(item);
  } else if (element.is_object()) {
    for (const auto field : simdjson::dom::object(element))
      count += countValues(field.value);
  }
  return count;
}

// Parser and padded copy are new on each call, so their allocation is part of the measured time.
// The copy is needed because simdjson reads past the end of its input, and the parser must outlive
// root, whose values live inside it. A failed parse answers 0, which a real document cannot give.
std::size_t parseSimdjson(std::string_view bytes) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(bytes);
  simdjson::dom::element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) return 0;
  return countValues(root);
}

// The generated document lists 20,501 displays, the bitmap and the paths. at(0) throws if the
// decoded document has no canvas.
std::size_t decodeOurs(std::string_view bytes) {
  const auto document = vf::decodeXCSDocument(bytes);
  return document.canvas.at(0).displays.size();
}

void BM_SimdjsonParse(benchmark::State& state) {
  // Fetched before the loop, so that generating and reading the file stay outside the timing.
  const auto bytes = view(documentBytes());
  for (auto _ : state)
    benchmark::DoNotOptimize(parseSimdjson(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond);

void BM_DecodeXCSDocument(benchmark::State& state) {
  const auto bytes = view(documentBytes());
  for (auto _ : state)
    benchmark::DoNotOptimize(decodeOurs(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeXCSDocument)->Unit(benchmark::kMillisecond);

template <class F>
double medianSeconds(F&& run, int rounds) {
  const auto bytes = view(documentBytes());
  return vf::bench::medianSeconds(rounds, [&] { return run(bytes); });
}

// The side must be a word that main's --peak branch understands: "ours" selects the decoder, and
// any other word selects simdjson.
double peakMiB(const std::string& self, const char* side) {
  return vf::bench::childPeakMiB(self, side, documentPath());
}

void printSummary(const std::string& self) {
  const double megabytes = static_cast<double>(documentBytes().size()) / (1 << 20);
  const double bare = medianSeconds(parseSimdjson, 9);
  const double ours = medianSeconds(decodeOurs, 9);
  std::printf("\ndocument: %.1f MiB, %d path elements and one %.0f MiB bitmap\n", megabytes, kPaths,
              static_cast<double>(kBitmapBytes) / (1 << 20));
  std::printf("%-26s %10s %10s\n", "", "median ms", "MiB/s");
  std::printf("%-26s %10.1f %10.0f\n", "simdjson parse (bare)", bare * 1e3, megabytes / bare);
  std::printf("%-26s %10.1f %10.0f\n", "decodeXCSDocument", ours * 1e3, megabytes / ours);
  // Above 1 means the decoder is slower: 60 ms against 40 ms prints 1.500x. The target is only
  // printed; missing it does not change the exit status.
  std::printf("%-26s %10.3fx   (target at most 2x)\n", "ratio", ours / bare);
  std::printf("\npeak memory (file read included): decodeXCSDocument %.1f MiB, simdjson %.1f MiB\n",
              peakMiB(self, "ours"), peakMiB(self, "simdjson"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    const std::string text = makeDocument();
    vf::bench::writeFile(argv[2], text);
    return 0;
  }
  // Handled before documentBytes() is called, because building the document in this process would
  // raise the very peak it is meant to report.
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
    // Reads the path it was given. documentBytes() would instead generate a second document under
    // this process's own id.
    const auto bytes = vf::io::readRegularFile(argv[3], vf::kMaxXCSFileBytes);
    const bool ours = std::strcmp(argv[2], "ours") == 0;
    const std::size_t count = ours ? decodeOurs(view(bytes)) : parseSimdjson(view(bytes));
    std::printf("%ld\n", vf::bench::residentHighWaterKiB());
    // A count of 0 means that nothing was parsed or decoded, and the process reports failure.
    return count > 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  documentBytes();
  benchmark::RunSpecifiedBenchmarks();
  // Resolved here because /proc/self in a child would name the child's own program.
  const auto self = fs::read_symlink("/proc/self/exe").string();
  printSummary(self);
  benchmark::Shutdown();
  std::error_code ignored;
  // Comes after the summary, whose child processes still read the file. With the error code a
  // failed removal does not throw.
  fs::remove_all(documentPath().parent_path(), ignored);
  return 0;
}
