// A load that runs out of memory says so. This program replaces the global allocator so that,
// while armed, any allocation above a size fails as it would under a memory limit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/threemf/package_thumbnail_extractor.h"
#include "platform/base/error.h"
#include "platform/image/bitmap_context.h"
#include "tests/core/threemf/test_package_writer.h"
#include "tests/core/threemf/thumbnail_fixtures.h"

namespace {
std::atomic<std::size_t> largestAllowed{SIZE_MAX};

void* allocate(std::size_t size) {
  if (size > largestAllowed.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace vf {
namespace {

using namespace threemf::testing;

TEST(OutOfMemory, AThumbnailLoadThatRunsOutOfMemorySaysSo) {
  TempFolder folder;
  // A cube padded to 16 MiB: its part alone needs one allocation larger than allowed.
  const std::string model = modelXML(meshObjectXML(1, cubeMeshXML()) + std::string(16 << 20, ' '),
                                     R"(<item objectid="1"/>)");
  const Url file = folder.write("large.3mf", PackageWriter().model(model).bytes());
  const PackageThumbnailExtractor extractor;
  const auto reply = extractor.thumbnailReply({file, {64, 64}, 1});
  ASSERT_TRUE(reply);
  image::BitmapContext canvas(64, 64);
  largestAllowed = std::size_t{8} << 20;
  std::string description;
  try {
    reply->drawingBlock(canvas);
  } catch (const OutOfMemoryError& error) {
    description = error.localizedDescription();
  }
  largestAllowed = SIZE_MAX;
  EXPECT_EQ(description, "There is not enough memory to load \u201clarge.3mf\u201d.");
  // With memory enough, the same file draws.
  EXPECT_TRUE(reply->drawingBlock(canvas));
}

TEST(OutOfMemory, AnyExceptionOfTheAllocatorIsDescribedAsSuch) {
  EXPECT_EQ(localizedDescription(std::make_exception_ptr(std::bad_alloc())),
            "There is not enough memory.");
}

}  // namespace
}  // namespace vf
