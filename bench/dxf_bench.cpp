// DXF loading, from the file to a ready SceneLoadResult, against dxflib parsing the same file
// (a counting adapter, no geometry kept) in the same run. The drawing is generated: 1,000,000
// entities as a CAD program writes them (handles, owners, subclass markers, layers,
// right-aligned codes, CR LF line ends): 600k lines, 150k light-weight polylines with bulges,
// 100k circles, 100k arcs, 30k points, 15k texts and 5k splines.
//
// After the Google Benchmark table it prints the median time of our parse and of dxflib's and
// their ratio, the stages of our whole load (read, groups and walks, scene, information), the
// scene's size, and the peak memory of each side measured in a fresh process (the program runs
// itself with --peak so that neither side's memory counts for the other). `dxf_bench --write
// FILE` only writes the drawing, `dxf_bench --stages FILE` only times the stages of a load.
//
// Two hostile drawings are built into scenes from documents made in memory: 75 splines of
// degree 32 and 19,000 control points (each at the per-spline cost cap, together far beyond
// the drawing's spline budget), and one 20,000-character text of height 10⁶.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include "bench/bench_support.h"
#include "core/meshes/dxf/dxf_file_loader.h"
#include "core/meshes/dxf/dxf_parser.h"
#include "core/meshes/dxf/dxf_scene_builder.h"
#include "platform/io/read_file.h"

namespace {

namespace fs = std::filesystem;

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void group(int code, std::string_view value) {
    char buffer[8];
    const int width = std::snprintf(buffer, sizeof buffer, "%3d", code);
    out_.append(buffer, static_cast<std::size_t>(width)).append("\r\n");
    out_.append(value).append("\r\n");
  }
  void real(int code, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    group(code, {buffer, static_cast<std::size_t>(end - buffer)});
  }
  void entity(std::string_view type, std::string_view subclass) {
    group(0, type);
    char handle[16];
    const auto end = std::to_chars(handle, handle + sizeof handle, ++handle_, 16).ptr;
    group(5, {handle, static_cast<std::size_t>(end - handle)});
    group(330, "1F");
    group(100, "AcDbEntity");
    group(8, layers_[handle_ % 4]);
    group(100, subclass);
  }

 private:
  std::string& out_;
  unsigned long handle_ = 0x100;
  const char* layers_[4] = {"0", "WALLS", "DOORS", "DIMENSIONS"};
};

std::string makeDrawing() {
  std::string out;
  out.reserve(std::size_t{200} << 20);
  Writer w(out);
  std::mt19937 random(42);
  std::uniform_real_distribution<double> coordinate(0, 5000);
  const auto xy = [&](int cx, int cy) {
    w.real(cx, coordinate(random));
    w.real(cy, coordinate(random));
  };
  w.group(0, "SECTION");
  w.group(2, "HEADER");
  w.group(9, "$INSUNITS");
  w.group(70, "     4");
  w.group(0, "ENDSEC");
  w.group(0, "SECTION");
  w.group(2, "ENTITIES");
  for (int i = 0; i < 600'000; ++i) {
    w.entity("LINE", "AcDbLine");
    xy(10, 20);
    w.real(30, 0);
    xy(11, 21);
    w.real(31, 0);
  }
  for (int i = 0; i < 150'000; ++i) {
    w.entity("LWPOLYLINE", "AcDbPolyline");
    w.group(90, "        4");
    w.group(70, i % 2 ? "     1" : "     0");
    for (int v = 0; v < 4; ++v) {
      xy(10, 20);
      if (v == 1) w.real(42, 0.4142135623730951);
    }
  }
  for (int i = 0; i < 100'000; ++i) {
    w.entity("CIRCLE", "AcDbCircle");
    xy(10, 20);
    w.real(40, 1 + i % 50);
  }
  for (int i = 0; i < 100'000; ++i) {
    w.entity("ARC", "AcDbCircle");
    xy(10, 20);
    w.real(40, 1 + i % 30);
    w.group(100, "AcDbArc");
    w.real(50, i % 360);
    w.real(51, (i * 7) % 360);
  }
  for (int i = 0; i < 30'000; ++i) {
    w.entity("POINT", "AcDbPoint");
    xy(10, 20);
  }
  for (int i = 0; i < 15'000; ++i) {
    w.entity("TEXT", "AcDbText");
    xy(10, 20);
    w.real(40, 2.5);
    w.group(1, "P-" + std::to_string(i % 500));
  }
  for (int i = 0; i < 5'000; ++i) {
    w.entity("SPLINE", "AcDbSpline");
    w.group(70, "     8");
    w.group(71, "     3");
    for (const double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 2.0, 2.0, 2.0})
      w.real(40, k);
    for (int c = 0; c < 5; ++c)
      xy(10, 20);
  }
  w.group(0, "ENDSEC");
  w.group(0, "EOF");
  return out;
}

const fs::path& drawing() {
  static const fs::path path = [] {
    const auto folder = fs::temp_directory_path() / ("vf-dxf-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto file = folder / "plan.dxf";
    const std::string text = makeDrawing();
    vf::bench::writeFile(file, text);
    return file;
  }();
  return path;
}

// dxflib's parse with an adapter that only counts what it is given.
class CountingAdapter : public DL_CreationAdapter {
 public:
  std::int64_t entities = 0;
  void addPoint(const DL_PointData&) override { ++entities; }
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addSpline(const DL_SplineData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  void addMText(const DL_MTextData&) override { ++entities; }
};

std::int64_t parseDxflib(const fs::path& path) {
  CountingAdapter adapter;
  DL_Dxf dxf;
  if (!dxf.in(path.string(), &adapter)) return -1;
  return adapter.entities;
}

std::int64_t parseOurs(const fs::path& path) {
  return static_cast<std::int64_t>(
      vf::DXFParser().parse(vf::Url::fromLocalPath(path)).entities.size());
}

std::int64_t loadOurs(const fs::path& path) {
  const auto loader = std::make_shared<vf::DXFFileLoader>();
  const auto result =
      loader->loadScene(vf::Url::fromLocalPath(path), vf::ColorMode::fullColor, vf::DXFColors())
          .get();
  return result.fileInfo->asDXF()->entityCount;
}

void parseOursBench(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(parseOurs(drawing()));
}
void parseDxflibBench(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(parseDxflib(drawing()));
}
void loadOursBench(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(loadOurs(drawing()));
}

// Splines that each cost as much as one spline may; the drawing's budget admits two.
vf::DXFDocument costlySplines() {
  constexpr std::size_t kControlPoints = 19'000;
  constexpr std::int64_t kDegree = 32;
  vf::DXFSpline spline;
  spline.degree = kDegree;
  for (std::size_t i = 0; i < kControlPoints; ++i)
    spline.controlPoints.push_back({static_cast<double>(i), static_cast<double>(i * 7 % 13), 0});
  for (std::size_t i = 0; i < kControlPoints + kDegree + 1; ++i) {
    const auto inner = static_cast<std::int64_t>(i) - kDegree;
    spline.knots.push_back(static_cast<double>(
        std::clamp<std::int64_t>(inner, 0, static_cast<std::int64_t>(kControlPoints) - kDegree)));
  }
  vf::DXFDocument document;
  document.entities.assign(75, spline);
  return document;
}

vf::DXFDocument tallText() {
  std::string value;
  for (int i = 0; i < 20'000; ++i)
    value.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[i * 7 % 62]);
  vf::DXFDocument document;
  document.entities.push_back(vf::DXFText{value, {0, 0, 0}, 1e6, 0});
  return document;
}

void hostileSceneBench(benchmark::State& state, vf::DXFDocument (*make)()) {
  const vf::DXFDocument document = make();
  std::int64_t vertices = 0;
  for (auto _ : state) {
    const auto scene = vf::DXFSceneBuilder::makeDXFScene(document, vf::DXFColors());
    vertices = 0;
    for (const auto& child : scene->rootNode()->childNodes()) {
      if (!child->geometry()) continue;
      if (const auto source = child->geometry()->source(vf::scene::Semantic::vertex))
        vertices += source->vectorCount();
    }
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}

BENCHMARK(parseOursBench)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(parseDxflibBench)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(loadOursBench)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(hostileSceneBench, costlySplines, costlySplines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileSceneBench, tallText, tallText)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double medianSeconds(std::int64_t (*run)(const fs::path&), int runs) {
  return vf::bench::medianSeconds(runs, [&] { return run(drawing()); });
}

double peakMiB(const std::string& self, const char* side) {
  return vf::bench::childPeakMiB(self, side, drawing());
}

// The stages of one whole load, as the loader runs them.
void printStages(const fs::path& path) {
  auto start = Clock::now();
  auto bytes = vf::io::readRegularFile(path, vf::DXFParser::kMaxFileBytes);
  const double read = secondsSince(start);
  start = Clock::now();
  const auto document = vf::DXFParser().parse(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const double parse = secondsSince(start);
  const double megabytes = static_cast<double>(bytes.size()) / (1 << 20);
  bytes = {};
  start = Clock::now();
  const auto scene = vf::DXFSceneBuilder::makeDXFScene(document, vf::DXFColors());
  const double build = secondsSince(start);
  start = Clock::now();
  const auto info = vf::makeDXFFileInfo(document);
  const double information = secondsSince(start);

  std::int64_t vertices = 0, nodes = 0;
  for (const auto& child : scene->rootNode()->childNodes()) {
    ++nodes;
    if (child->name() != "DXFGeometry") continue;
    vertices += child->geometry()->source(vf::scene::Semantic::vertex)->vectorCount();
  }
  std::printf("\nstages of one load (%.1f MiB, %lld entities):\n", megabytes,
              static_cast<long long>(info.entityCount));
  std::printf("  read %.1f ms, parse %.1f ms (%.0f MiB/s), scene %.1f ms, information %.1f ms\n",
              read * 1e3, parse * 1e3, megabytes / parse, build * 1e3, information * 1e3);
  std::printf("  scene: %lld root children, %lld line vertices\n", static_cast<long long>(nodes),
              static_cast<long long>(vertices));
}

void printSummary(const std::string& self) {
  const double ours = medianSeconds(parseOurs, 5);
  const double peer = medianSeconds(parseDxflib, 5);
  const double load = medianSeconds(loadOurs, 5);
  std::printf("\n%-22s %10s\n", "", "median ms");
  std::printf("%-22s %10.1f\n", "our parse", ours * 1e3);
  std::printf("%-22s %10.1f\n", "dxflib parse", peer * 1e3);
  std::printf("%-22s %10.3fx   (target at most 0.5x)\n", "ratio", ours / peer);
  std::printf("%-22s %10.1f\n", "our whole load", load * 1e3);
  printStages(drawing());
  std::printf("\npeak memory: our whole load %.1f MiB, our parse %.1f MiB, dxflib %.1f MiB\n",
              peakMiB(self, "load"), peakMiB(self, "parse"), peakMiB(self, "dxflib"));
}

}  // namespace

int main(int argc, char** argv) {
  // --write FILE: only writes the generated drawing (for profiling and for looking at it).
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    const std::string text = makeDrawing();
    vf::bench::writeFile(argv[2], text);
    return 0;
  }
  // --stages FILE: the stages of one load only.
  if (argc == 3 && std::strcmp(argv[1], "--stages") == 0) {
    printStages(argv[2]);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
    const fs::path path(argv[3]);
    const std::string side = argv[2];
    const auto count = side == "load"    ? loadOurs(path)
                       : side == "parse" ? parseOurs(path)
                                         : parseDxflib(path);
    std::printf("%ld\n", vf::bench::residentHighWaterKiB());
    return count > 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  drawing();
  benchmark::RunSpecifiedBenchmarks();
  const auto self = fs::read_symlink("/proc/self/exe").string();
  printSummary(self);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(drawing().parent_path(), ignored);
  return 0;
}
