#include "platform/concurrency/zeroed_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "platform/concurrency/background_pool.h"

namespace vf::concurrency {
namespace {

constexpr std::size_t kSmallPage = std::size_t{4} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this the pool's start-up costs more than the faults it spreads.
constexpr std::size_t kPrefaultFrom = std::size_t{4} << 20;

std::uintptr_t roundUp(std::uintptr_t value, std::size_t to) {
  return (value + to - 1) / to * to;
}

std::uintptr_t roundDown(std::uintptr_t value, std::size_t to) {
  return value / to * to;
}

// Faults in the whole pages of [start, start + size) on the pool. Advice the kernel does not
// know (huge pages, populating) is simply not taken: the zero fill faults the pages instead.
void prefault(std::byte* start, std::size_t size) {
  const auto first = roundUp(reinterpret_cast<std::uintptr_t>(start), kSmallPage);
  const auto last = roundDown(reinterpret_cast<std::uintptr_t>(start) + size, kSmallPage);
  if (first >= last) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  // Blocks on huge-page boundaries, so each huge page is faulted by one thread.
  const std::uintptr_t blocksFrom = roundDown(first, kHugePage);
  const std::size_t blocks = (last - blocksFrom + kHugePage - 1) / kHugePage;
  parallelFor(blocks, [&](std::size_t block) {
    const std::uintptr_t begin = std::max(first, blocksFrom + block * kHugePage);
    const std::uintptr_t end = std::min(last, blocksFrom + (block + 1) * kHugePage);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  });
#endif
}

}  // namespace

void faultIn(void* start, std::size_t size) {
  if (size >= kPrefaultFrom) prefault(static_cast<std::byte*>(start), size);
}

std::vector<std::byte> makeZeroedBytes(std::size_t size) {
  std::vector<std::byte> bytes;
  if (size >= kPrefaultFrom) {
    bytes.reserve(size);
    faultIn(bytes.data(), size);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace vf::concurrency
