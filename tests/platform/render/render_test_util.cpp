/*
 * Small scenes go in and numbers a test can compare come out. The builders return materials,
 * geometry, cameras and lights for a test to assemble; PixelTest::snapshot draws the scene with
 * the shared headless renderer and keeps a copy of the picture. The test then reads single pixels,
 * means or coverage from the returned image, and projectToPixel tells it where to look. The kept
 * copies matter only in TearDown, which writes them as PNG files after a failure or on request.
 */
#include "tests/platform/render/render_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/image/png_writer.h"

namespace vf::render::test {
namespace {

// Names of parameterised tests contain slashes, which would otherwise act as folder separators in
// the path. Dots are replaced too, so "Faces/Culling.Draws/front.0" becomes
// "Faces_Culling_Draws_front_0".
std::string fileSafe(std::string name) {
  for (char& c : name) {
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  }
  return name;
}

}  // namespace

// The variables must be gone before shared() is reached, and they stay removed for the rest of the
// process.
OffscreenRenderer& headlessRenderer() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  return OffscreenRenderer::shared();
}

// There is no range check here, so the caller keeps x and y inside the image; meanOver does so by
// clamping first.
Rgba pixelAt(const image::Image& image, int x, int y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {double(p[0]), double(p[1]), double(p[2]), double(p[3])};
}

Rgba meanOver(const image::Image& image, int x0, int y0, int x1, int y1) {
  x0 = std::clamp(x0, 0, image.width);
  x1 = std::clamp(x1, 0, image.width);
  y0 = std::clamp(y0, 0, image.height);
  y1 = std::clamp(y1, 0, image.height);
  Rgba sum;
  long n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgba p = pixelAt(image, x, y);
      sum.r += p.r;
      sum.g += p.g;
      sum.b += p.b;
      sum.a += p.a;
      ++n;
    }
  }
  // A rectangle that is empty or wholly outside the image gives all zeros instead of a division by
  // zero.
  if (n == 0) return sum;
  return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

// The upper bounds are exclusive, hence + 3: x = 10 covers columns 8 to 12. At the corner (0, 0)
// clipping leaves 3 x 3 pixels, and the mean is taken over those 9.
Rgba meanAround(const image::Image& image, int x, int y) {
  return meanOver(image, x - 2, y - 2, x + 3, y + 3);
}

// The weights add up to 1, so a grey of 128 gives 128. They are applied to the channel values as
// they stand, without undoing the sRGB encoding.
double luminance(const Rgba& c) {
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

double difference(const Rgba& a, const Rgba& b) {
  return std::max(
      {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The minima start past the far edge and the maxima at -1, so the first pixel found sets all four.
// If none is found they keep those values and width() is negative, -33 for a picture 33 wide;
// check count before using the box.
Coverage coverage(const image::Image& image, double alpha) {
  Coverage result;
  result.minX = image.width;
  result.minY = image.height;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The threshold itself does not count: with the default of 8, alpha 8 is background and 9 is
      // covered.
      if (image.pixel(x, y)[3] <= alpha) continue;
      ++result.count;
      result.minX = std::min(result.minX, x);
      result.maxX = std::max(result.maxX, x);
      result.minY = std::min(result.minY, y);
      result.maxY = std::max(result.maxY, y);
    }
  }
  return result;
}

std::string savePicture(const image::Image& image, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::current_path() / "render-output";
  std::filesystem::create_directories(folder);
  // The extension is added after the clean-up, which would turn its dot into an underscore.
  const std::filesystem::path path = folder / (fileSafe(name) + ".png");
  image::writePNG(image, path);
  return path.string();
}

image::Image PixelTest::snapshot(const scene::Scene& scene, const scene::Node* pointOfView,
                                 int width, int height, int samples) {
  image::Image picture = headlessRenderer().snapshot(scene, pointOfView, width, height, samples);
  keep(picture);
  return picture;
}

// Without a label the picture is named by how many were kept before it, labelled ones included:
// "0" for the first, "1" for the second.
void PixelTest::keep(const image::Image& image, const std::string& label) {
  kept_.emplace_back(label.empty() ? std::to_string(kept_.size()) : label, image);
}

// A fixture that overrides TearDown has to call this one, or its pictures are never written. The
// environment variable counts as soon as it is set, even to an empty value.
void PixelTest::TearDown() {
  if (!HasFailure() && !std::getenv("VF_SAVE_RENDER_TESTS")) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  for (const auto& [label, picture] : kept_) {
    const std::string path = savePicture(
        picture, std::string(info->test_suite_name()) + "." + info->name() + "." + label);
    std::cout << "picture written to " << path << "\n";
  }
}

// Tests use this material without adding a light and compare the pixels with the diffuse colour
// directly.
std::shared_ptr<scene::Material> constantMaterial(const Color& color) {
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  return material;
}

std::shared_ptr<scene::Material> litMaterial(scene::LightingModel model, const Color& diffuse,
                                             const Color& specular, double shininess) {
  auto material = scene::Material::make();
  material->lightingModel = model;
  material->diffuse.contents = diffuse;
  material->specular.contents = specular;
  material->shininess = shininess;
  return material;
}

std::shared_ptr<scene::Geometry> geometry(std::span<const scene::Vec3> positions,
                                          std::span<const std::uint32_t> indices,
                                          scene::PrimitiveType type,
                                          std::shared_ptr<scene::Material> material) {
  auto result = scene::Geometry::make({scene::GeometrySource::vertices(positions)},
                                      {scene::GeometryElement::fromIndices(indices, type)});
  // With a null material the geometry keeps whatever materials make() gave it.
  if (material) result->materials = {std::move(material)};
  return result;
}

// In a square picture a halfHeight of 1.2 shows -1.2 to 1.2 both ways, so 64 pixels give about
// 26.7 pixels per unit. Geometry nearer than 0.01 or farther than 100 is clipped.
std::shared_ptr<scene::Node> orthographicCamera(const scene::Vec3& position,
                                                const scene::Vec3& target, double halfHeight,
                                                const scene::Vec3& up) {
  auto camera = scene::Camera::make();
  camera->usesOrthographicProjection = true;
  camera->orthographicScale = halfHeight;
  camera->zNear = 0.01;
  camera->zFar = 100;
  auto node = scene::Node::make("camera");
  node->setCamera(camera);
  node->setPosition(position);
  node->lookAt(target, up, {0, 0, -1});
  return node;
}

std::shared_ptr<scene::Node> perspectiveCamera(const scene::Vec3& position,
                                               const scene::Vec3& target, double fieldOfView,
                                               const scene::Vec3& up) {
  auto camera = scene::Camera::make();
  camera->fieldOfView = fieldOfView;
  camera->zNear = 0.01;
  camera->zFar = 100;
  auto node = scene::Node::make("camera");
  node->setCamera(camera);
  node->setPosition(position);
  node->lookAt(target, up, {0, 0, -1});
  return node;
}

std::shared_ptr<scene::Node> lightNode(scene::LightType type, double intensity,
                                       const scene::Vec3& position, const scene::Vec3& target) {
  auto node = scene::Node::make();
  node->setLight(scene::Light::make(type, intensity));
  node->setPosition(position);
  // Other light types are not turned, so target has no effect on them.
  if (type == scene::LightType::directional || type == scene::LightType::spot) {
    node->lookAt(target);
  }
  return node;
}

// The node must carry a camera, and with a perspective camera the point must not lie in the
// camera's own plane, where clip.w is 0.
scene::Vec2 projectToPixel(const scene::Node& camera, const scene::Vec3& world, int width,
                           int height) {
  const double aspect = static_cast<double>(width) / height;
  const scene::Mat4 view = glm::inverse(camera.worldTransform());
  const scene::Mat4 projection = camera.camera()->projectionMatrix(aspect);
  const scene::Vec4 clip = projection * view * scene::Vec4(world, 1.0f);
  const scene::Vec3 ndc = scene::Vec3(clip) / clip.w;
  // Normalised y points up and picture rows run down, hence the opposite sign. The centre (0, 0)
  // of a 64 x 64 picture lands on (32, 32), the corner shared by the four middle pixels, not the
  // middle of one.
  return {(ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height};
}

// Input outside 0..1 is clamped. The result is not rounded, 0.5 giving about 187.5, so compare it
// with a tolerance.
double encodedByte(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  const double encoded =
      linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return encoded * 255;
}

// This takes an encoded value in 0..1, not a byte, so divide a result of encodedByte by 255 first.
// An encoded 0.5 gives about 0.214.
double linearOf(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace vf::render::test
