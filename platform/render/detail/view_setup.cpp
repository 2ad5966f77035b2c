/*
 * Works out what a frame is seen through: resolveCamera() picks a camera and its world transform,
 * and makeViewSetup() turns them into view and projection matrices, a depth range and a pixel
 * scale. Bad input, such as non-finite transforms or an empty depth range, is replaced by usable
 * values instead of being reported. World bounds place the default camera and widen the
 * orthographic depth range; a perspective camera keeps its stored range where that is usable.
 */
#include "platform/render/detail/view_setup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace vf::render::detail {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

bool finiteBox(const scene::BoundingBox& box) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i])) return false;
  }
  return box.valid;
}

bool finiteMatrix(const scene::Mat4& m) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (!std::isfinite(m[c][r])) return false;
    }
  }
  return true;
}

// Pre-order from the root itself, hidden nodes included (a hidden camera still sees).
const scene::Node* firstCameraNode(const scene::Node& root) {
  // An explicit stack replaces recursion. Children are pushed last to first, so the first child is
  // popped, and its whole subtree searched, before its siblings.
  std::vector<const scene::Node*> stack{&root};
  while (!stack.empty()) {
    const scene::Node* node = stack.back();
    stack.pop_back();
    if (node->camera()) return node;
    const auto& children = node->childNodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (*child) stack.push_back(child->get());
    }
  }
  return nullptr;
}

// Perspective depth range as stored, made usable: 0 < near < far.
std::pair<double, double> perspectiveDepthRange(const scene::Camera& camera) {
  double nearPlane = camera.zNear;
  double farPlane = camera.zFar;
  // A stored near of 0 becomes 0.001, and a far that is not beyond it then becomes 100.
  if (!std::isfinite(nearPlane) || nearPlane <= 0) nearPlane = 1e-3;
  if (!std::isfinite(farPlane) || farPlane <= nearPlane) farPlane = nearPlane * 1e5;
  return {nearPlane, farPlane};
}

}  // namespace

// Looks down -Z at the centre of the box from far enough away to fit the sphere around it.
CameraPlacement defaultCamera(const scene::BoundingBox& worldBounds, double aspect) {
  CameraPlacement placement;
  scene::Camera& camera = placement.camera;
  camera.fieldOfView = 60.0;
  if (!finiteBox(worldBounds)) {
    placement.world = glm::translate(scene::Mat4(1.0f), scene::Vec3(0, 0, 10));
    camera.zNear = 0.1;
    camera.zFar = 100;
    return placement;
  }
  const scene::Vec3 center = worldBounds.center();
  // Half the box's diagonal, with a floor so that a box shrunk to a point still gives a distance
  // above zero.
  const double radius = std::max(0.5 * glm::length(worldBounds.extent()), 1e-3);
  const double vertical = camera.fieldOfView * kDegrees;
  const double horizontal = 2 * std::atan(std::tan(vertical / 2) * (aspect > 0 ? aspect : 1.0));
  // The sphere touches the sides of the narrower field of view. Radius 1 at aspect 1 gives 1 /
  // sin(30°) = 2, hence a near plane of 0.95 and a far plane of 3.05.
  const double distance = radius / std::sin(std::min(vertical, horizontal) / 2);
  placement.world =
      glm::translate(scene::Mat4(1.0f), center + scene::Vec3(0, 0, static_cast<float>(distance)));
  camera.zNear = std::max(distance - radius * 1.05, distance * 1e-3);
  camera.zFar = distance + radius * 1.05;
  return placement;
}

CameraPlacement resolveCamera(const scene::Scene& scene, const scene::Node* pointOfView,
                              bool presentation, const scene::BoundingBox& worldBounds,
                              double aspect) {
  // A given point of view wins even if its node has no camera; default camera settings are then
  // used at that node's position.
  const scene::Node* node = pointOfView ? pointOfView : firstCameraNode(*scene.rootNode());
  if (!node) return defaultCamera(worldBounds, aspect);
  CameraPlacement placement;
  if (node->camera()) placement.camera = *node->camera();
  placement.world = presentation ? node->presentationWorldTransform() : node->worldTransform();
  if (!finiteMatrix(placement.world)) placement.world = scene::Mat4(1.0f);
  return placement;
}

// Starts from the stored range and only ever widens it to take in the bounds, so scene content is
// not clipped. The near plane may turn negative, which an orthographic projection allows.
std::pair<double, double> orthographicDepthRange(const scene::Camera& camera,
                                                 const scene::Mat4& view,
                                                 const scene::BoundingBox& worldBounds) {
  double nearPlane = std::isfinite(camera.zNear) ? camera.zNear : 0.0;
  double farPlane = std::isfinite(camera.zFar) ? camera.zFar : nearPlane + 1;
  if (finiteBox(worldBounds)) {
    // Distances in front of the camera (-Z in view space) of the box corners.
    double closest = std::numeric_limits<double>::infinity();
    double farthest = -closest;
    // The three bits of the index choose min or max on each axis, which visits all eight corners.
    for (int corner = 0; corner < 8; ++corner) {
      const scene::Vec3 p{(corner & 1) ? worldBounds.max.x : worldBounds.min.x,
                          (corner & 2) ? worldBounds.max.y : worldBounds.min.y,
                          (corner & 4) ? worldBounds.max.z : worldBounds.min.z};
      const double depth = -static_cast<double>((view * scene::Vec4(p, 1.0f)).z);
      closest = std::min(closest, depth);
      farthest = std::max(farthest, depth);
    }
    // The second term keeps the margin above zero for a box that is flat in depth. Depths 1 to 11
    // give 0.1 + 0.0012 = 0.1012.
    const double margin = 0.01 * (farthest - closest) + 1e-4 * (1 + std::abs(farthest));
    nearPlane = std::min(nearPlane, closest - margin);
    farPlane = std::max(farPlane, farthest + margin);
  }
  if (!(farPlane > nearPlane)) farPlane = nearPlane + 1;
  return {nearPlane, farPlane};
}

ViewSetup makeViewSetup(const CameraPlacement& placement, const scene::BoundingBox& worldBounds,
                        double aspect, double logicalHeight) {
  ViewSetup setup;
  const scene::Camera& camera = placement.camera;
  // Written as a negation so that NaN is caught too.
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  setup.view = glm::inverse(placement.world);
  // A world transform without an inverse, such as one scaled to zero, ends up here.
  if (!finiteMatrix(setup.view)) setup.view = scene::Mat4(1.0f);
  setup.orthographic = camera.usesOrthographicProjection;
  const auto [nearPlane, farPlane] = setup.orthographic
                                         ? orthographicDepthRange(camera, setup.view, worldBounds)
                                         : perspectiveDepthRange(camera);
  setup.nearPlane = nearPlane;
  setup.farPlane = farPlane;
  setup.projection = camera.projectionMatrix(aspect, nearPlane, farPlane);
  const double height = logicalHeight > 0 ? logicalHeight : 1;
  if (setup.orthographic) {
    const double scale = camera.orthographicScale > 0 ? camera.orthographicScale : 1;
    // The scale is half the visible height: 5 units in a view 600 pixels high make 60 pixels per
    // unit at any depth.
    setup.pixelsPerUnit = height / (2 * scale);
  } else {
    // The clamp keeps the tangent above zero and finite. The result holds at distance 1, about 520
    // for 60 degrees and 600 pixels, and has to be divided by depth elsewhere.
    const double fov = std::clamp(camera.fieldOfView, 1e-3, 179.0) * kDegrees;
    setup.pixelsPerUnit = height / (2 * std::tan(fov / 2));
  }
  return setup;
}

}  // namespace vf::render::detail
