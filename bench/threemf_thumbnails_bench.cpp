// 3MF thumbnails: the embedded-picture path of a package whose model part is large, and the
// render fallback at two sizes. The packages are generated into a temporary folder: a grid
// mesh of about 50 MB of model XML, once with a plate picture named by a relationship and once
// with the picture only among the slicer members (so the start part's head is read first).
//
// After the table it prints what reading the whole start part would cost instead (as a search
// that parses every start part does, twice per draw), the ratio, and the peak memory of one
// draw of each kind, each measured in a fresh process of this program (--peak).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/threemf/metadata/xml_event_parser.h"
#include "core/threemf/package_relationships.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/image/bitmap_context.h"
#include "platform/zip/zip_archive.h"
#include "tests/core/threemf/thumbnail_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace vf::threemf::testing;

// A grid of n × n quads: about 110 bytes of XML per quad.
std::string gridModel(int n) {
  std::string vertices, triangles;
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      vertices += "<vertex x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" z=\"" +
                  std::to_string((x * y) % 7) + "\"/>\n";
    }
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      triangles += "<triangle v1=\"" + std::to_string(a) + "\" v2=\"" + std::to_string(b) +
                   "\" v3=\"" + std::to_string(d) + "\"/>\n<triangle v1=\"" + std::to_string(a) +
                   "\" v2=\"" + std::to_string(d) + "\" v3=\"" + std::to_string(c) + "\"/>\n";
    }
  }
  const std::string mesh =
      "<mesh><vertices>" + vertices + "</vertices><triangles>" + triangles + "</triangles></mesh>";
  return modelXML(meshObjectXML(1, mesh), R"(<item objectid="1"/>)");
}

struct Packages {
  TemporaryFolder folder;
  vf::Url namedPicture;   // plate picture named by a relationship
  vf::Url memberPicture;  // plate picture among the slicer members only
  vf::Url noPicture;      // a smaller mesh, rendered
  std::uint64_t modelBytes = 0;
};

Packages& packages() {
  static Packages* made = [] {
    auto* p = new Packages;
    const std::string large = gridModel(630);
    p->modelBytes = large.size();
    const std::string picture = pngBytes(512, 512, {255, 140, 0});
    PackageWriter named = cubePackage(
        {{vf::threemf::kCoverThumbnailMiddleRelationshipType, "/Metadata/plate_1.png"}});
    named.model(large).part("Metadata/plate_1.png", picture);
    p->namedPicture = p->folder.write("named.3mf", named);
    PackageWriter member = cubePackage();
    member.model(large).part("Metadata/plate_1.png", picture);
    p->memberPicture = p->folder.write("member.3mf", member);
    PackageWriter plain = cubePackage();
    plain.model(gridModel(100));
    p->noPicture = p->folder.write("plain.3mf", plain);
    return p;
  }();
  return *made;
}

bool drawOnce(const vf::Url& file, int size) {
  vf::image::BitmapContext canvas(size, size);
  return vf::PackageThumbnailExtractor::drawPackageThumbnail(
      canvas, {file, {static_cast<double>(size), static_cast<double>(size)}, 1});
}

void BM_EmbeddedPictureNamedByRelationship(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(drawOnce(packages().namedPicture, 256));
}
BENCHMARK(BM_EmbeddedPictureNamedByRelationship)->Unit(benchmark::kMillisecond);

void BM_EmbeddedPictureAmongSlicerMembers(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(drawOnce(packages().memberPicture, 256));
}
BENCHMARK(BM_EmbeddedPictureAmongSlicerMembers)->Unit(benchmark::kMillisecond);

void BM_RenderFallback(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(drawOnce(packages().noPicture, size));
}
BENCHMARK(BM_RenderFallback)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// The whole start part inflated and run through the event parser, as the reference.
class NoEvents final : public vf::threemf::XmlEventHandler {
 public:
  void startElement(std::string_view, const vf::threemf::XmlAttributes&) override {}
  void endElement(std::string_view) override {}
};

void readWholeStartPart(const vf::Url& file) {
  auto archive = vf::zip::ZipArchive::fromFile(file.path());
  const auto bytes = archive.extract("3D/3dmodel.model");
  NoEvents handler;
  vf::threemf::parseXmlEvents(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), handler);
}

double secondsToReadWholeStartPart() {
  const auto start = std::chrono::steady_clock::now();
  readWholeStartPart(packages().memberPicture);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double secondsToDraw(const vf::Url& file) {
  const auto start = std::chrono::steady_clock::now();
  drawOnce(file, 256);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakMiBOfThisProcess() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib / 1024.0;
}

// Runs one kind of work in a fresh process of this program and answers its peak memory (MiB).
double childPeakMiB(const char* kind, const vf::Url& file) {
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --peak " + kind + " '" +
                              file.path() + "' 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return 0;
  double peak = 0;
  char line[256];
  while (std::fgets(line, sizeof line, child) != nullptr) {
    std::sscanf(line, "peak %lf", &peak);
  }
  pclose(child);
  return peak;
}

// The --peak side: one draw or one whole read of the named file, then its peak memory.
int runForPeak(const std::string& kind, const char* path) {
  const vf::Url file = vf::Url::fromLocalPath(path);
  if (kind == "whole") {
    readWholeStartPart(file);
  } else {
    drawOnce(file, 256);
  }
  std::printf("peak %.1f\n", peakMiBOfThisProcess());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") return runForPeak(argv[2], argv[3]);
  Packages& p = packages();
  const double namedPeak = childPeakMiB("draw", p.namedPicture);
  const double memberPeak = childPeakMiB("draw", p.memberPicture);
  const double wholePeak = childPeakMiB("whole", p.memberPicture);
  const double renderPeak = childPeakMiB("draw", p.noPicture);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  double whole = 1e9, member = 1e9;
  for (int i = 0; i < 5; ++i) {
    whole = std::min(whole, secondsToReadWholeStartPart());
    member = std::min(member, secondsToDraw(p.memberPicture));
  }
  std::printf("\nstart part: %.1f MB of model XML\n", static_cast<double>(p.modelBytes) / 1e6);
  std::printf("draw, picture among the slicer members: %.2f ms\n", member * 1e3);
  std::printf("reading the whole start part once:      %.2f ms (%.1fx the draw)\n", whole * 1e3,
              whole / member);
  std::printf(
      "peak memory: named %.0f MiB, slicer member %.0f MiB, whole start part %.0f MiB, "
      "render %.0f MiB\n",
      namedPeak, memberPeak, wholePeak, renderPeak);
  return 0;
}
