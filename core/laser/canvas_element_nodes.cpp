// The element drawing the laser canvases share.
#include "core/laser/canvas_element_nodes.h"

#include <cmath>

#include "core/laser/canvas_primitives.h"
#include "core/laser/detail/line_geometry.h"
#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"
#include "platform/glyphs/text.h"
#include "platform/scene/material.h"
#include "platform/scene/primitives.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

constexpr int kEllipseSegments = 64;
constexpr std::size_t kIdPrefixCharacters = 8;

// Shared by the flat and the extruded text. It sets no material, which is left to the callers, and
// returns null when no font resolves, so they must test the result first. The size is converted
// from points: 12 pt becomes about 4.23 mm.
std::shared_ptr<scene::Geometry> makeTextGeometry(std::string string, std::string_view family,
                                                  std::string_view subfamily, double fontSize,
                                                  double depth) {
  const auto font = resolveFont(family, subfamily, fontSize * kPointsToMillimetres);
  if (!font) return nullptr;
  glyphs::TextDescriptor descriptor;
  descriptor.string = std::move(string);
  descriptor.font = *font;
  descriptor.extrusionDepth = depth;
  descriptor.flatness = 0.05;
  return glyphs::makeText(descriptor);
}

}  // namespace

// The corners run from the top left by way of the top right, and the first is not repeated at the
// end. Sums are made in double and narrowed afterwards. The box (10, 20, 30, 40) gives left 10,
// right 40, top -20 and bottom -60.
std::vector<scene::Vec3> canvasBoxOutline(double x, double y, double width, double height) {
  const auto left = static_cast<float>(x);
  const auto right = static_cast<float>(x + width);
  const auto top = static_cast<float>(-y);
  const auto bottom = static_cast<float>(-(y + height));
  return {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
}

// Each skew is added to the rotation before the sine and cosine are taken: skewY turns the x
// column (xx, yx), skewX the y column (xy, yy), and each column has its own scale. At 90 degrees
// without skew and at scale 1, (1, 0) maps to about (0, 1). The result is still in canvas
// coordinates, with y not yet negated.
CanvasPathTransform makeCanvasPathTransform(double angle, double skewX, double skewY, double scaleX,
                                            double scaleY, double offsetX, double offsetY) {
  const float radians = static_cast<float>(angle) * kCanvasPi / 180.0f;
  const auto kx = static_cast<float>(skewX);
  const auto ky = static_cast<float>(skewY);
  const auto sx = static_cast<float>(scaleX);
  const auto sy = static_cast<float>(scaleY);
  return {sx * std::cos(radians + ky), -sy * std::sin(radians + kx), sx * std::sin(radians + ky),
          sy * std::cos(radians + kx), static_cast<float>(offsetX),  static_cast<float>(offsetY)};
}

std::shared_ptr<scene::Node> makeCanvasEllipseNode(double x, double y, double width, double height,
                                                   const Color& color) {
  const float rx = static_cast<float>(width) / 2.0f;
  const float ry = static_cast<float>(height) / 2.0f;
  const float cx = static_cast<float>(x) + rx;
  const float cy = static_cast<float>(y) + ry;
  std::vector<scene::Vec3> points;
  points.reserve(kEllipseSegments + 1);
  // The bound is inclusive: 64 segments need 65 points, the last of which returns to the first,
  // within float rounding, and closes the line.
  for (int i = 0; i <= kEllipseSegments; ++i) {
    const float theta = 2.0f * kCanvasPi * static_cast<float>(i) / kEllipseSegments;
    // Only the centre's y needs negating, as the ellipse is symmetric about it. At i = 16, a
    // quarter turn, the point is the top of the ellipse in the scene, (cx, -cy + ry).
    points.emplace_back(cx + rx * std::cos(theta), -cy + ry * std::sin(theta), 0.0f);
  }
  return makeLineNode(points, color);
}

std::shared_ptr<scene::Node> makeCanvasLineSegmentNode(double x, double y, double endX, double endY,
                                                       const Color& color) {
  // The end is relative to the start and is added before y is negated: a start of (10, 20) with an
  // end of (5, 5) runs from (10, -20) to (15, -25).
  const scene::Vec3 points[] = {
      {static_cast<float>(x), static_cast<float>(-y), 0.0f},
      {static_cast<float>(x + endX), static_cast<float>(-(y + endY)), 0.0f}};
  return makeLineNode(points, color);
}

std::shared_ptr<scene::Node> makePlacedContainerNode(double offsetX, double offsetY, float z,
                                                     double angle) {
  auto container = scene::Node::make();
  container->setPosition({static_cast<float>(offsetX), static_cast<float>(-offsetY), z});
  // Negating y mirrors the canvas, which reverses the sense of a turn, so the angle changes sign
  // as well: 90 degrees becomes -pi/2 about Z.
  container->setEulerAngles({0, 0, static_cast<float>(-angle * M_PI / 180.0)});
  return container;
}

std::shared_ptr<scene::Node> makeBitmapPlaceholderNode(double x, double y, double width,
                                                       double height, const Color& color) {
  Color translucent = color;
  translucent.alpha = kPlaceholderAlpha;
  // The outline itself lies at z = 0; the lift above the plate comes from the node's position, set
  // below once the fill is known to exist.
  auto node = makePlateFillNode(canvasBoxOutline(x, y, width, height), translucent);
  if (!node) return nullptr;
  node->setName("bitmapPlaceholder");
  node->setPosition({0, 0, kBitmapHeight});
  return node;
}

std::shared_ptr<scene::Node> makeBitmapPictureNode(image::Image picture, double width,
                                                   double height, double offsetX, double offsetY,
                                                   double angle) {
  auto material = scene::Material::make();
  // Constant lighting shows the picture in its own colours, whatever lights the scene has.
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = std::make_shared<const image::Image>(std::move(picture));
  material->isDoubleSided = true;
  auto plane = scene::makePlane(width, height);
  plane->materials = {std::move(material)};
  auto planeNode = scene::Node::make(std::move(plane));
  // The plane is centred on its own origin, so half its size moves its top-left corner onto the
  // container's origin: 40 x 20 is shifted by (20, -10). The container then turns the picture
  // about that corner rather than about its middle.
  planeNode->setPosition({static_cast<float>(width / 2), static_cast<float>(-height / 2), 0.0f});

  auto container = makePlacedContainerNode(offsetX, offsetY, kBitmapHeight, angle);
  container->addChildNode(std::move(planeNode));
  return container;
}

std::shared_ptr<scene::Geometry> makeFlatTextGeometry(std::string string, std::string_view family,
                                                      std::string_view subfamily, double fontSize,
                                                      const Color& color) {
  auto geometry = makeTextGeometry(std::move(string), family, subfamily, fontSize, 0);
  // The material can only be set once a geometry exists; without a font the null is passed on to
  // the caller.
  if (geometry) geometry->materials = {detail::makeUnlitMaterial(color)};
  return geometry;
}

std::shared_ptr<scene::Geometry> makeExtrudedTextGeometry(std::string string,
                                                          std::string_view family,
                                                          std::string_view subfamily,
                                                          double fontSize, double depth) {
  // Infinity would pass the comparison alone, hence the test for a finite value. Zero, negative,
  // infinite and NaN depths all become 0, and the text is made flat instead of being dropped.
  const bool usableDepth = std::isfinite(depth) && depth > 0;
  auto geometry =
      makeTextGeometry(std::move(string), family, subfamily, fontSize, usableDepth ? depth : 0.0);
  if (geometry) geometry->materials = {makeDefaultModelMaterial()};
  return geometry;
}

std::string canvasElementNodeName(std::string_view prefix, std::string_view id) {
  // The id is cut by code points, not bytes, so a multi-byte UTF-8 character is not split in the
  // name.
  return std::string(prefix) + std::string(text::prefixCodePoints(id, kIdPrefixCharacters));
}

}  // namespace vf
