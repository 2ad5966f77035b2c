#pragma once
// The camera of the point-cloud thumbnails.

#include <memory>

#include "platform/scene/node.h"

namespace vf::meshes::detail {

// A camera with the default settings at (0, 0, 3), looking down -z at the normalised model.
std::shared_ptr<scene::Node> makeFrontCameraNode();

}  // namespace vf::meshes::detail
