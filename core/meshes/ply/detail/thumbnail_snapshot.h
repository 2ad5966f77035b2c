#pragma once
// The offscreen snapshot the mesh-format thumbnails take.

#include <optional>

#include "platform/base/geometry.h"
#include "platform/image/image.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::meshes::detail {

// The scene from `camera`, max(1, canvas × scale) pixels a side (clamped to what the renderer
// can allocate), 4× multisampled, transparent where nothing is drawn. None when the renderer
// gives no picture; the failure is logged.
std::optional<image::Image> snapshotThumbnail(const scene::Scene& scene, const scene::Node& camera,
                                              Size canvasSize, double scale);

// A camera with the default settings at (0, 0, 3), looking down -z at the normalised model.
std::shared_ptr<scene::Node> makeFrontCameraNode();

}  // namespace vf::meshes::detail
