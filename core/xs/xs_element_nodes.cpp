// The nodes of the flat elements of an XS canvas.

#include <cmath>
#include <string>
#include <vector>

#include "core/laser/canvas_primitives.h"
#include "core/laser/svg_path_data.h"
#include "core/viewer/scene_helpers.h"
#include "core/xcs/xcs_element_nodes.h"  // kControlAccentColor, shared with XCS elements
#include "core/xs/xs_reader.h"
#include "core/xs/xs_scene_builder.h"
#include "platform/glyphs/text.h"
#include "platform/scene/material.h"
#include "platform/scene/primitives.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

// The single-precision pi of the canvas transforms (the float just below pi).
constexpr float kCanvasPi = 3.14159250f;
constexpr double kPointsToMillimetres = 25.4 / 72.0;
constexpr int kEllipseSegments = 64;
constexpr double kPlaceholderAlpha = 0.4;
// How far bitmaps lie above the plate.
constexpr float kBitmapHeight = 0.05f;

// (x, -y), (x + w, -y), (x + w, -(y + h)), (x, -(y + h)) in single precision.
std::vector<scene::Vec3> boxOutline(double x, double y, double width, double height) {
  const auto left = static_cast<float>(x);
  const auto right = static_cast<float>(x + width);
  const auto top = static_cast<float>(-y);
  const auto bottom = static_cast<float>(-(y + height));
  return {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
}

Color translucent(Color color) {
  color.alpha = kPlaceholderAlpha;
  return color;
}

std::shared_ptr<scene::Material> constantMaterial(const Color& color) {
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  material->emission.contents = color;
  return material;
}

// The container of a placed element: at (offsetX, -offsetY, z), turned by -angle degrees.
std::shared_ptr<scene::Node> placedContainer(double offsetX, double offsetY, float z,
                                             double angle) {
  auto container = scene::Node::make();
  container->setPosition({static_cast<float>(offsetX), static_cast<float>(-offsetY), z});
  container->setEulerAngles({0, 0, static_cast<float>(-angle * M_PI / 180.0)});
  return container;
}

// The path's own data, else its vector file entry; empty when neither gives any.
std::string pathData(const XSDisplayPath& path, XSPackage& archive) {
  if (!path.dPath.empty()) return path.dPath;
  if (!path.vectorRef) return {};
  try {
    return XSReader::vectorPathData(path.vectorRef->vectorHash, path.vectorRef->bucketType, archive)
        .value_or(std::string{});
  } catch (const Error&) {
    return {};  // a damaged vector file draws the path like one without data
  }
}

}  // namespace

Color XSSceneBuilder::elementColor(std::string_view layerTag) {
  return layerTag.empty() ? kControlAccentColor : sceneColorFromHex(layerTag);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makePathNode(const XSDisplayPath& path,
                                                          XSPackage& archive, const Color& color) {
  const std::vector<PathPolyline> subpaths = parseSVGPathData(pathData(path, archive));
  if (subpaths.empty()) {
    if (path.width > 0 && path.height > 0) {
      return makePlateLineNode(boxOutline(path.x, path.y, path.width, path.height),
                               translucent(color));
    }
    return nullptr;
  }

  const float angle = static_cast<float>(path.angle) * kCanvasPi / 180.0f;
  const auto kx = static_cast<float>(path.skew.x);
  const auto ky = static_cast<float>(path.skew.y);
  const auto sx = static_cast<float>(path.scale.x);
  const auto sy = static_cast<float>(path.scale.y);
  const auto tx = static_cast<float>(path.offsetX);
  const auto ty = static_cast<float>(path.offsetY);
  const float xx = sx * std::cos(angle + ky);
  const float xy = -sy * std::sin(angle + kx);
  const float yx = sx * std::sin(angle + ky);
  const float yy = sy * std::cos(angle + kx);

  auto group = scene::Node::make();
  std::vector<scene::Vec3> points;
  for (const PathPolyline& subpath : subpaths) {
    if (subpath.size() < 2) continue;
    points.clear();
    points.reserve(subpath.size());
    for (const scene::Vec2& p : subpath)
      points.emplace_back(tx + xx * p.x + xy * p.y, -(ty + yx * p.x + yy * p.y), 0.0f);
    if (auto line = makeLineNode(points, color)) group->addChildNode(std::move(line));
  }
  if (group->childNodes().empty()) return nullptr;
  return group;
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeBitmapNode(
    const XSDisplayBitmap& bitmap, XSPackage& archive, const Color& color,
    const image::DecodeLimits& imageLimits) {
  // A read failure ends the scene; an absent member, one over the bitmap cap and bytes that
  // are no picture within the pixel limits all leave the placeholder.
  const XSResourceRead read = archive.readResource(bitmap.resourcePath, XSMemberKind::bitmap);
  std::optional<image::Image> picture;
  if (read.outcome == XSResourceRead::Outcome::bytes)
    picture = image::decodeImage(read.bytes, imageLimits);
  if (!picture) {
    auto placeholder = makePlateFillNode(
        boxOutline(bitmap.x, bitmap.y, bitmap.width, bitmap.height), translucent(color));
    // Not "plateFillNode", the name it is made with: the scene view repaints nodes of that name
    // in the plate colour, which would hide it. Lifted like a shown picture, so that it does
    // not fight the plate's fill either.
    if (placeholder) {
      placeholder->setName("bitmapPlaceholder");
      placeholder->setPosition({0, 0, kBitmapHeight});
    }
    return placeholder;
  }

  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = std::make_shared<const image::Image>(std::move(*picture));
  material->isDoubleSided = true;
  auto plane = scene::makePlane(bitmap.width, bitmap.height);
  plane->materials = {std::move(material)};
  auto planeNode = scene::Node::make(std::move(plane));
  planeNode->setPosition(
      {static_cast<float>(bitmap.width / 2), static_cast<float>(-bitmap.height / 2), 0.0f});

  auto container = placedContainer(bitmap.offsetX, bitmap.offsetY, kBitmapHeight, bitmap.angle);
  container->addChildNode(std::move(planeNode));
  return container;
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeEllipseNode(const XSDisplayCircle& circle,
                                                             const Color& color) {
  const float rx = static_cast<float>(circle.width) / 2.0f;
  const float ry = static_cast<float>(circle.height) / 2.0f;
  const float cx = static_cast<float>(circle.x) + rx;
  const float cy = static_cast<float>(circle.y) + ry;
  std::vector<scene::Vec3> points;
  points.reserve(kEllipseSegments + 1);
  for (int i = 0; i <= kEllipseSegments; ++i) {
    const float theta = 2.0f * kCanvasPi * static_cast<float>(i) / kEllipseSegments;
    points.emplace_back(cx + rx * std::cos(theta), -cy + ry * std::sin(theta), 0.0f);
  }
  return makeLineNode(points, color);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeBoxOutlineNode(const XSDisplayBox& box,
                                                                const Color& color) {
  // Stars and regular polygons carry no point counts or radii: they are drawn as their box.
  return makePlateLineNode(boxOutline(box.x, box.y, box.width, box.height), color);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeLineSegmentNode(const XSDisplayLine& line,
                                                                 const Color& color) {
  const scene::Vec3 points[] = {{static_cast<float>(line.x), static_cast<float>(-line.y), 0.0f},
                                {static_cast<float>(line.x + line.endPoint.x),
                                 static_cast<float>(-(line.y + line.endPoint.y)), 0.0f}};
  return makeLineNode(points, color);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeTextNode(const XSDisplayText& element,
                                                          const Color& color) {
  std::string string = element.style.isUppercase ? text::uppercased(element.text) : element.text;
  if (text::trimWhitespaceAndNewlines(string).empty()) return nullptr;
  const auto font = resolveFont(element.style.fontFamily, element.style.fontSubfamily,
                                element.style.fontSize * kPointsToMillimetres);
  if (!font) return nullptr;

  glyphs::TextDescriptor descriptor;
  descriptor.string = std::move(string);
  descriptor.font = *font;
  descriptor.extrusionDepth = 0;
  descriptor.flatness = 0.05;
  auto geometry = glyphs::makeText(descriptor);
  geometry->materials = {constantMaterial(color)};

  const scene::BoundingBox box = geometry->boundingBox();
  const double width = box.max.x - box.min.x;
  const double x = (element.width - width) / 2 - box.min.x;
  // Text with its font's metrics hangs from its cap height; text without them sits on the top
  // edge of its box.
  const double y = element.fontData
                       ? element.fontData->fontInfo.capHeight * kPointsToMillimetres - box.max.y
                       : box.max.y;
  auto textNode = scene::Node::make(std::move(geometry));
  textNode->setPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});

  auto container = placedContainer(element.offsetX, element.offsetY, 0.1f, element.angle);
  container->addChildNode(std::move(textNode));
  return container;
}

}  // namespace vf
