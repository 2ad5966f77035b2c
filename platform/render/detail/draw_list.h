#pragma once
// What one frame draws, gathered from the scene graph without touching GL: every element of
// every visible geometry with its world transform, material and inherited opacity, the lights
// of visible nodes placed in world space, and the world bounds of all of it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/light.h"
#include "platform/scene/material.h"
#include "platform/scene/math.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::render::detail {

struct DrawItem {
  const scene::Node* node = nullptr;  // has geometry
  std::size_t element = 0;            // index into the geometry's elements
  const scene::Material* material = nullptr;
  std::uint32_t transform = 0;  // index into DrawList::transforms
  float opacity = 1.0f;         // product of the node's and its ancestors' opacity
};

struct LightItem {
  const scene::Light* light = nullptr;
  scene::Vec3 position{0.0f};                // world space
  scene::Vec3 direction{0.0f, 0.0f, -1.0f};  // the node's -Z in world space, unit length
};

struct DrawList {
  std::vector<scene::Mat4> transforms;
  std::vector<DrawItem> items;
  std::vector<LightItem> lights;
  scene::BoundingBox worldBounds;  // of the drawn geometry
};

// Walks the scene (iteratively, so deep trees cannot overflow the stack). Hidden nodes are
// skipped with their subtrees; `presentation` takes node transforms as animated now.
DrawList collectDrawList(const scene::Scene& scene, bool presentation);

// The material element `element` of `geometry` draws with: materials[element % count], or the
// shared default (white Blinn) when the geometry has none.
const scene::Material& materialFor(const scene::Geometry& geometry, std::size_t element);

}  // namespace vf::render::detail
