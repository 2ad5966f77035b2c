/*
 * Walks the node tree depth-first from the root and stops at the first node with a running
 * animation.
 */
#include "platform/scene/scene.h"

namespace vf::scene {

namespace {
bool anyAnimating(const Node& node) {
  if (node.hasActiveAnimations()) return true;
  for (const auto& child : node.childNodes())
    if (anyAnimating(*child)) return true;
  return false;
}
}  // namespace

bool Scene::hasActiveAnimations() const {
  return anyAnimating(*root_);
}

}  // namespace vf::scene
