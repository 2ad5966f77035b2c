#include "platform/scene/revision.h"

#include <atomic>

namespace vf::scene {

namespace {
// Only ever compared for change, so relaxed ordering is enough.
std::atomic<std::uint64_t> revision{0};
}  // namespace

std::uint64_t sceneRevision() {
  return revision.load(std::memory_order_relaxed);
}

void bumpRevision() {
  revision.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vf::scene
