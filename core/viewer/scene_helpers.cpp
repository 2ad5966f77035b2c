/*
 * Lights a scene, brings a model to a common size about the origin, and places a camera to picture
 * it. normalizeNode sets the pivot and scale on the model node itself and leaves its geometry
 * alone. makeThumbnailCameraNode reads that scale back and aims at the origin, so the model has to
 * be normalised first.
 */
#include "core/viewer/scene_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/light.h"

namespace vf {
namespace {

void addLight(scene::Scene& scene, scene::LightType type, double intensity,
              const std::optional<scene::Vec3>& position) {
  auto node = scene::Node::make();
  node->setLight(scene::Light::make(type, intensity));
  if (position) node->setPosition(*position);
  scene.rootNode()->addChildNode(std::move(node));
}

}  // namespace

void addDefaultLights(scene::Scene& scene) {
  addLight(scene, scene::LightType::omni, 900, scene::Vec3(2, 2, 3));
  addLight(scene, scene::LightType::omni, 500, scene::Vec3(-3, 1, -2));
  addLight(scene, scene::LightType::ambient, 250, std::nullopt);
}

void normalizeNode(scene::Node& node) {
  const auto box = node.boundingBox();
  // Subtracting in doubles keeps huge boxes finite: from -3e38 to 3e38 is 6e38, more than a float
  // can hold.
  const double dx = static_cast<double>(box.max.x) - static_cast<double>(box.min.x);
  const double dy = static_cast<double>(box.max.y) - static_cast<double>(box.min.y);
  const double dz = static_cast<double>(box.max.z) - static_cast<double>(box.min.z);
  const double extent = std::max({dx, dy, dz});
  // An infinite extent would give a zero scale and a non-finite pivot: the model would vanish.
  if (!(extent > 0) || !std::isfinite(extent)) return;
  const glm::dvec3 centre((static_cast<double>(box.min.x) + box.max.x) * 0.5,
                          (static_cast<double>(box.min.y) + box.max.y) * 0.5,
                          (static_cast<double>(box.min.z) + box.max.z) * 0.5);
  // The pivot puts the box centre at the node's origin, so the scale below shrinks or grows the
  // model about its centre.
  node.setPivot(glm::translate(scene::Mat4(1.0f), scene::Vec3(centre)));
  // An extent of 30 gives 0.05, which brings the longest side to 1.5; one factor for all axes
  // keeps the proportions.
  const auto s = static_cast<float>(1.5 / extent);
  node.setScale(scene::Vec3(s, s, s));
}

std::shared_ptr<scene::Node> makeThumbnailCameraNode(const scene::Node& model) {
  // The box is taken as unscaled, so the node's scale is applied to its diagonal below. Only x is
  // read, as normalizeNode scales evenly.
  const auto box = model.boundingBox();
  const float sx = model.scale().x;

  auto camera = scene::Camera::make();
  camera->fieldOfView = 38;
  camera->zNear = 0.01;
  camera->zFar = 100;

  auto node = scene::Node::make();
  node->setCamera(std::move(camera));

  const scene::Vec3 direction = glm::normalize(scene::Vec3(0.8f, -0.8f, 0.7f));
  // 0.30989483 = 0.9 * tan(19°): the half diagonal fills 90 % of the half field of view. In
  // doubles, as the model's own extent may be far beyond what a float can square.
  const double distance = box.diagonal() * static_cast<double>(sx) * 0.5 / 0.30989483;
  // Clamped before the cast, because converting a double beyond the float range is undefined.
  // Normally far from it: a cube normalised to 1.5 has a diagonal of about 2.598, giving a
  // distance of about 4.19.
  constexpr double kFarthest = std::numeric_limits<float>::max();
  node->setPosition(direction * static_cast<float>(std::min(distance, kFarthest)));
  // Comes after setPosition, since the direction to the origin depends on where the camera stands.
  node->lookAt(scene::Vec3(0.0f), scene::Vec3(0, 0, 1), scene::Vec3(0, 0, -1));
  return node;
}

}  // namespace vf
