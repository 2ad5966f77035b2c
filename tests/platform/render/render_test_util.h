#pragma once
// Helpers of the renderer's pixel tests: the headless renderer, small scenes, picture
// statistics, and PNG output of pictures a failing test wants a person to look at.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/scene/geometry.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::render::test {

// The shared offscreen renderer, made the way a sandboxed thumbnailer runs: with DISPLAY and
// WAYLAND_DISPLAY removed from the environment first.
OffscreenRenderer& headlessRenderer();

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // 0..255
};

Rgba pixelAt(const image::Image& image, int x, int y);
// Mean over the pixels of the rectangle [x0, x1) x [y0, y1), clipped to the image.
Rgba meanOver(const image::Image& image, int x0, int y0, int x1, int y1);
// Mean of the 5 x 5 pixels around (x, y).
Rgba meanAround(const image::Image& image, int x, int y);
double luminance(const Rgba& c);
// Largest per-channel difference.
double difference(const Rgba& a, const Rgba& b);

// Pixels whose alpha exceeds `alpha` (transparent background) and their bounding box.
struct Coverage {
  long count = 0;
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  int width() const { return maxX - minX + 1; }
  int height() const { return maxY - minY + 1; }
};
Coverage coverage(const image::Image& image, double alpha = 8);

// Writes the picture as a PNG under "render-output/" in the working directory (the test's
// build folder) and answers the path.
std::string savePicture(const image::Image& image, const std::string& name);

// A fixture whose snapshots are saved as PNGs, with their paths printed, when the test fails.
class PixelTest : public ::testing::Test {
 public:
  // Keeps a picture to save if the test fails.
  void keep(const image::Image& image, const std::string& label = {});

 protected:
  image::Image snapshot(const scene::Scene& scene, const scene::Node* pointOfView, int width,
                        int height, int samples = 4);
  void TearDown() override;

 private:
  std::vector<std::pair<std::string, image::Image>> kept_;
};

// --- scene building

std::shared_ptr<scene::Material> constantMaterial(const Color& color);
std::shared_ptr<scene::Material> litMaterial(scene::LightingModel model, const Color& diffuse,
                                             const Color& specular = Color::grey(0),
                                             double shininess = 1);
std::shared_ptr<scene::Geometry> geometry(std::span<const scene::Vec3> positions,
                                          std::span<const std::uint32_t> indices,
                                          scene::PrimitiveType type,
                                          std::shared_ptr<scene::Material> material);
// An orthographic camera node at `position` looking at `target` with `up`, showing
// `halfHeight` scene units above and below the centre.
std::shared_ptr<scene::Node> orthographicCamera(const scene::Vec3& position,
                                                const scene::Vec3& target, double halfHeight,
                                                const scene::Vec3& up = {0, 1, 0});
std::shared_ptr<scene::Node> perspectiveCamera(const scene::Vec3& position,
                                               const scene::Vec3& target, double fieldOfView,
                                               const scene::Vec3& up = {0, 1, 0});
// A light node at `position` (aimed at `target` for directional and spot lights).
std::shared_ptr<scene::Node> lightNode(scene::LightType type, double intensity,
                                       const scene::Vec3& position = {0, 0, 0},
                                       const scene::Vec3& target = {0, 0, -1});

// Where a world point lands in a picture of the given size taken from the camera node
// (x right, y down, in pixels).
scene::Vec2 projectToPixel(const scene::Node& camera, const scene::Vec3& world, int width,
                           int height);

// The sRGB byte a linear value encodes to.
double encodedByte(double linear);
double linearOf(double encoded);

}  // namespace vf::render::test
