/*
 * Builds a fresh node on each call, its camera three units out along +z.
 */
#include "core/meshes/ply/detail/thumbnail_snapshot.h"

namespace vf::meshes::detail {

std::shared_ptr<scene::Node> makeFrontCameraNode() {
  auto node = scene::Node::make();
  node->setCamera(scene::Camera::make());
  node->setPosition({0, 0, 3});
  return node;
}

}  // namespace vf::meshes::detail
