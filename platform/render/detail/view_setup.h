#pragma once
// The camera of a frame, without GL: which camera is used, its view and projection matrices,
// the depth range actually used, and the scale that turns point sizes into pixels.

#include <optional>
#include <utility>

#include "platform/scene/camera.h"
#include "platform/scene/math.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::render::detail {

struct CameraPlacement {
  scene::Camera camera;
  scene::Mat4 world{1.0f};  // the camera node's world transform
};

struct ViewSetup {
  scene::Mat4 view{1.0f};
  scene::Mat4 projection{1.0f};
  bool orthographic = false;
  double nearPlane = 0;
  double farPlane = 0;
  // Logical pixels covered by one scene unit: at unit distance in perspective, everywhere in
  // orthographic projection.
  double pixelsPerUnit = 1;
};

// The camera a frame is drawn with: the point of view's (a default camera at that node when it
// has none); with no point of view the first camera node in pre-order; with none at all a
// 60-degree perspective camera on the +Z side of `worldBounds`, framing them.
CameraPlacement resolveCamera(const scene::Scene& scene, const scene::Node* pointOfView,
                              bool presentation, const scene::BoundingBox& worldBounds,
                              double aspect);

// The camera used when the scene has none.
CameraPlacement defaultCamera(const scene::BoundingBox& worldBounds, double aspect);

// The depth range [near, far] an orthographic camera renders with: its own range widened to
// enclose the eight corners of `worldBounds` in front of and behind it, with a small margin.
std::pair<double, double> orthographicDepthRange(const scene::Camera& camera,
                                                 const scene::Mat4& view,
                                                 const scene::BoundingBox& worldBounds);

ViewSetup makeViewSetup(const CameraPlacement& placement, const scene::BoundingBox& worldBounds,
                        double aspect, double logicalHeight);

}  // namespace vf::render::detail
