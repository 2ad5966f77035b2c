// The cameras and lights of the laser-canvas scenes.
#include <algorithm>

#include <glm/geometric.hpp>

#include "core/laser/canvas_primitives.h"
#include "platform/scene/camera.h"
#include "platform/scene/light.h"

namespace vf {
namespace {

float largestExtent(const scene::Vec3& size) {
  return std::max({size.x, size.y, size.z});
}

// A null position leaves the node at the origin, which suits ambient light, since it reaches
// everything equally.
void addLightNode(scene::Scene& scene, scene::LightType type, double intensity,
                  const scene::Vec3* position) {
  auto node = scene::Node::make();
  node->setLight(scene::Light::make(type, intensity));
  if (position) node->setPosition(*position);
  scene.rootNode()->addChildNode(node);
}

}  // namespace

// The lower bounds keep the view usable for a tiny or empty canvas. A span of 100 gives scale 60,
// far plane 1000 and height 200; the far plane, at least ten spans away, stays beyond the canvas
// two spans below.
void addTopDownCamera(scene::Scene& scene, const scene::Vec2& center, float span) {
  auto camera = scene::Camera::make();
  camera->usesOrthographicProjection = true;
  camera->orthographicScale = std::max(1.0, 0.6 * span);
  camera->zNear = 0.1;
  camera->zFar = std::max(1000.0, 10.0 * span);
  auto node = scene::Node::make();
  node->setCamera(camera);
  // The camera's own orientation looks down -Z onto the canvas plane.
  node->setPosition(scene::Vec3(center.x, center.y, 2 * span));
  scene.rootNode()->addChildNode(node);
  addLightNode(scene, scene::LightType::ambient, 800, nullptr);
}

// Aims at half the height on the Z axis, so the model is expected to stand on z = 0, centred
// there. A size of 100 x 100 x 50 has the diagonal 150, which puts the camera 270 away with the
// far plane at 2000.
void addPerspectiveCamera(scene::Scene& scene, const scene::Vec3& size) {
  auto camera = scene::Camera::make();
  camera->fieldOfView = 45;
  camera->zNear = 0.1;
  camera->zFar = 20.0 * largestExtent(size);
  const scene::Vec3 target(0, 0, 0.5f * size.z);
  const scene::Vec3 direction = glm::normalize(scene::Vec3(0.8f, -0.8f, 0.7f));
  const float distance = 1.8f * glm::length(size);
  auto node = scene::Node::make();
  node->setCamera(camera);
  node->setPosition(target + distance * direction);
  // Z is up, and the last argument names -Z as the side of the node that faces the target, the
  // direction a camera looks in.
  node->lookAt(target, scene::Vec3(0, 0, 1), scene::Vec3(0, 0, -1));
  scene.rootNode()->addChildNode(node);
}

// Positions scale with the model: for 100 x 100 x 50 the key light is at (100, 100, 75) and the
// weaker fill opposite, at (-100, -50, 50).
void addStudioLights(scene::Scene& scene, const scene::Vec3& size) {
  const float m = largestExtent(size);
  const scene::Vec3 key(m, m, 1.5f * size.z);
  const scene::Vec3 fill(-m, -0.5f * m, size.z);
  addLightNode(scene, scene::LightType::omni, 900, &key);
  addLightNode(scene, scene::LightType::omni, 400, &fill);
  addLightNode(scene, scene::LightType::ambient, 300, nullptr);
}

}  // namespace vf
