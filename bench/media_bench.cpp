// Decoding, resampling and member extraction at sizes real files reach, each beside the library
// it wraps used directly (the peer), so the benchmark shows what our layer adds. Inputs are made
// here: a 4096 × 4096 PNG and a ZIP with a 128 MiB deflated member, in a temporary folder.
// Peak memory (VmHWM) is printed at the end.

#include <benchmark/benchmark.h>
#include <png.h>
#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/bitmap_context.h"
#include "platform/image/decoder.h"
#include "platform/image/image_ops.h"
#include "platform/image/png_writer.h"
#include "platform/zip/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using namespace vf;

// Fills a four-byte-per-pixel picture from a fixed starting state, so each run works on identical
// pixels. The unsigned arithmetic wraps at 32 bits by definition.
image::Image noisyPicture(int width, int height) {
  image::Image picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // Smooth ramps with a little noise: compresses like a rendering, not like static.
    const auto pixel = i / 4;
    // Each fourth byte is an opaque alpha. The others rise by one every 16 columns, plus 0 to 7
    // taken from the state's high bits: column 1600 gives 100 to 107.
    picture.pixels[i] = static_cast<std::uint8_t>(
        (i % 4 == 3) ? 255 : (pixel % static_cast<std::size_t>(width)) / 16 + ((state >> 24) & 7));
  }
  return picture;
}

// Encoded on the first call and kept, so both decoders read the same bytes. Callers fetch it
// before their loop, which keeps the encoding out of the timing.
const std::vector<std::byte>& bigPNG() {
  static const auto bytes = image::encodePNG(noisyPicture(4096, 4096));
  return bytes;
}

void BM_DecodePNG_Ours(benchmark::State& state) {
  const auto& bytes = bigPNG();
  for (auto _ : state)
    benchmark::DoNotOptimize(image::decodeImage(bytes));
  // Throughput counts decoded RGBA bytes, 64 MiB per iteration, not the compressed size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096 * 4096 * 4);
}

// The order of libpng's simplified calls matters: the version is set before reading begins, the
// header read fills in width and height, and the format must be chosen before PNG_IMAGE_SIZE,
// which depends on all three. The buffer's allocation and zero-filling are timed as well.
void BM_DecodePNG_Peer(benchmark::State& state) {
  const auto& bytes = bigPNG();
  for (auto _ : state) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&png, bytes.data(), bytes.size());
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096 * 4096 * 4);
}

void BM_ResizeToFit_4096_to_1024(benchmark::State& state) {
  const auto picture = noisyPicture(4096, 4096);
  for (auto _ : state)
    benchmark::DoNotOptimize(image::resizeToFit(picture, 1024));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4096 * 4096);
}

// The 4:3 picture becomes 256 by 192, and the offset of 32 centres it, as (256 - 192) / 2. Items
// are source pixels.
void BM_DrawThumbnail_4096_into_256(benchmark::State& state) {
  const auto picture = noisyPicture(4096, 3072);
  for (auto _ : state) {
    image::BitmapContext context(256, 256);
    context.fillRect({0, 0, 256, 256}, Color::rgb(0.92, 0.93, 0.95));
    context.drawImage(picture, {0, 32, 256, 192});
    benchmark::DoNotOptimize(context.image().pixels.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4096 * 3072);
}

// Enlarges eightfold, 64 by 48 to 512 by 384, so items count destination pixels here, unlike the
// shrinking benchmarks.
void BM_DrawThumbnail_64_into_512(benchmark::State& state) {
  const auto picture = noisyPicture(64, 48);
  for (auto _ : state) {
    image::BitmapContext context(512, 512);
    context.drawImage(picture, {0, 64, 512, 384});
    benchmark::DoNotOptimize(context.image().pixels.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 512 * 384);
}

constexpr std::size_t kMemberBytes = std::size_t{128} << 20;
fs::path madeZip;  // removed at the end, when a benchmark made it

const fs::path& bigZip() {
  static const fs::path path = [] {
    // The process id in the name keeps simultaneous runs from overwriting each other's archive.
    const fs::path file =
        fs::temp_directory_path() / ("vf-media-bench-" + std::to_string(::getpid()) + ".zip");
    std::string content(kMemberBytes, '\0');
    // The pattern is 18 characters long; the remainder stops before the literal's terminating
    // zero.
    for (std::size_t i = 0; i < content.size(); ++i)
      content[i] = static_cast<char>("<vertex x=\"1.5\"/>\n"[i % 18]);
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The last argument, 0, leaves the buffer owned by this function. libzip reads it only when
    // zip_close compresses and writes the archive, so content must stay alive until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, "3D/3dmodel.model", source, 0);
    zip_close(archive);
    madeZip = file;
    return file;
  }();
  return path;
}

void BM_ZipExtract_Ours(benchmark::State& state) {
  bigZip();  // made before the timing starts
  for (auto _ : state) {
    // The archive is reopened in each iteration, as in the peer benchmark, so both timings include
    // opening it. Index 0 is the sole member.
    auto archive = zip::ZipArchive::fromFile(bigZip());
    benchmark::DoNotOptimize(archive.extract(0));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMemberBytes));
}

void BM_ZipExtract_Peer(benchmark::State& state) {
  bigZip();
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(bigZip().c_str(), ZIP_RDONLY, &error);
    zip_file_t* file = zip_fopen_index(archive, 0, 0);
    std::vector<std::byte> bytes(kMemberBytes);
    zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    // The archive was only read, so it is discarded rather than closed with changes to write; the
    // member handle is closed first.
    zip_discard(archive);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMemberBytes));
}

BENCHMARK(BM_DecodePNG_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePNG_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeToFit_4096_to_1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawThumbnail_4096_into_256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawThumbnail_64_into_512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipExtract_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipExtract_Peer)->Unit(benchmark::kMillisecond);

// Prints the rest of the line after the six-character label, unit included. The figure covers the
// whole process, so generating the inputs counts towards it.
void printPeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) std::printf("peak memory %s\n", line.c_str() + 6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printPeakMemory();
  std::error_code ignored;
  // Testing madeZip rather than calling bigZip() matters: when a filter skips the ZIP benchmarks,
  // that call would create the archive just to delete it. The error code keeps a failed removal
  // from throwing.
  if (!madeZip.empty()) fs::remove(madeZip, ignored);
  return 0;
}
