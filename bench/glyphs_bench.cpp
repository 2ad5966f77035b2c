// Text and shape geometry throughput: many short labels (a DXF drawing may hold 100 000
// texts) drawn from the glyph cache, a first-time label that fills the cache, and a filled
// path with many holes. There is no peer library doing this job; the counters report labels
// per second and the peak resident memory.

#include <sys/resource.h>

#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/glyphs/shape.h"
#include "platform/glyphs/text.h"

namespace {

// Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB. It is a high-water mark for the
// whole process and never falls, so a later benchmark reports at least the peak reached by an
// earlier one.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The font is looked up once, on the first call, and the same object then serves each label. The
// lookup result is dereferenced unchecked, so a system font has to be available.
const vf::glyphs::Font& labelFont() {
  static const vf::glyphs::Font font = *vf::glyphs::systemFont(12, vf::glyphs::FontWeight::bold);
  return font;
}

void drawingTexts(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::size_t vertices = 0;
    for (int i = 0; i < count; ++i) {
      // The remainder gives 977 different strings, "A-0" to "A-976", so with 100,000 labels each
      // one recurs about 102 times, built from just twelve distinct characters.
      const auto g = vf::glyphs::makeText({.string = "A-" + std::to_string(i % 977),
                                           .font = labelFont(),
                                           .extrusionDepth = 0,
                                           .flatness = 0.2});
      vertices += static_cast<std::size_t>(g->source(vf::scene::Semantic::vertex)->vectorCount());
    }
    benchmark::DoNotOptimize(vertices);
  }
  state.counters["labels/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(drawingTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

void coldPlateLabel(benchmark::State& state) {
  for (auto _ : state) {
    // Clearing inside the loop makes each iteration start without cached glyphs; the clearing
    // itself is timed too.
    vf::glyphs::clearGlyphCache();
    benchmark::DoNotOptimize(
        vf::glyphs::makeText({.string = "Plate 1 \xe2\x80\x93 Bambu Textured PEI",
                              .font = labelFont(),
                              .extrusionDepth = 0.15,
                              .flatness = 0.2}));
  }
}
BENCHMARK(coldPlateLabel)->Unit(benchmark::kMicrosecond);

void perforatedPlate(benchmark::State& state) {
  const auto holes = static_cast<int>(state.range(0));
  vf::glyphs::Path path;
  path.moveTo({0, 0});
  path.lineTo({1000, 0});
  path.lineTo({1000, 1000});
  path.lineTo({0, 1000});
  path.close();
  // The holes form a square grid, so the count is rounded down to a square; the registered
  // arguments are exact squares (1024 gives 32 by 32).
  const int side = static_cast<int>(std::sqrt(holes));
  for (int i = 0; i < side * side; ++i) {
    // With side 10, hole 23 falls in column 3, row 2, so its centre is (350, 250); the radius of
    // 30 leaves 40 units between neighbours.
    const double cx = (i % side + 0.5) * 1000.0 / side, cy = (i / side + 0.5) * 1000.0 / side;
    const double r = 300.0 / side;
    path.moveTo({cx + r, cy});
    path.quadTo({cx + r, cy + r}, {cx, cy + r});
    path.quadTo({cx - r, cy + r}, {cx - r, cy});
    path.quadTo({cx - r, cy - r}, {cx, cy - r});
    path.quadTo({cx + r, cy - r}, {cx + r, cy});
    path.close();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(vf::glyphs::makeShape(path, 2.0, 0.05));
  }
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(perforatedPlate)
    ->Arg(100)
    ->Arg(1024)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
