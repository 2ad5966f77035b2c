#pragma once
// A process-wide counter of changes to scenes, so an on-screen view can repaint on demand:
// node mutators bump it; code that changes a material, light or camera of a shown scene calls
// bumpRevision() itself.

#include <cstdint>

namespace vf::scene {

std::uint64_t sceneRevision();
void bumpRevision();

}  // namespace vf::scene
