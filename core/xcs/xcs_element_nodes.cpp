#include "core/xcs/xcs_element_nodes.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/laser/base64.h"
#include "core/laser/canvas_primitives.h"
#include "core/laser/svg_path_data.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/scene_helpers.h"
#include "core/xcs/detail/element_access.h"
#include "core/xcs/diagnostics.h"
#include "platform/glyphs/text.h"
#include "platform/image/decoder.h"
#include "platform/scene/material.h"
#include "platform/scene/primitives.h"
#include "platform/text/number_formatting.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

// The float just below pi: the angle constant of the canvas transforms.
constexpr float kCanvasPi = 3.14159250f;
constexpr double kPointsToMillimetres = 25.4 / 72.0;
constexpr std::size_t kPathPrefixCharacters = 80;

std::shared_ptr<scene::Material> constantMaterial(const Color& color) {
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  material->emission.contents = color;
  return material;
}

// The box outline (x, -y), (x + w, -y), (x + w, -(y + h)), (x, -(y + h)) in single precision.
std::vector<scene::Vec3> boxOutline(double x, double y, double width, double height) {
  const auto left = static_cast<float>(x);
  const auto right = static_cast<float>(x + width);
  const auto top = static_cast<float>(-y);
  const auto bottom = static_cast<float>(-(y + height));
  return {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
}

std::string swift(double value) {
  return text::formatSwiftDouble(value);
}

// Flat text geometry of the element's font and colour, or null without any font.
std::shared_ptr<scene::Geometry> flatTextGeometry(const std::string& string,
                                                  const xcs::TextStyle& style, const Color& color) {
  const auto font =
      resolveFont(style.fontFamily, style.fontSubfamily, style.fontSize * kPointsToMillimetres);
  if (!font) return nullptr;
  glyphs::TextDescriptor descriptor;
  descriptor.string = string;
  descriptor.font = *font;
  descriptor.extrusionDepth = 0;
  descriptor.flatness = 0.05;
  auto geometry = glyphs::makeText(descriptor);
  geometry->materials = {constantMaterial(color)};
  return geometry;
}

}  // namespace

Color xcsElementColor(const xcs::AnyDisplayElement& element) {
  const std::string* tag = detail::elementLayerTag(element);
  if (!tag || tag->empty()) return kControlAccentColor;
  return sceneColorFromHex(*tag);
}

std::shared_ptr<scene::Node> makeXCSElementNode(const xcs::AnyDisplayElement& element,
                                                XCSSceneBudget& budget) {
  if (!detail::isElementVisible(element)) return nullptr;
  const Color color = xcsElementColor(element);
  return std::visit(
      [&](const auto& record) -> std::shared_ptr<scene::Node> {
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, xcs::DisplayPath>) {
          return makeXCSPathNode(record, color, budget);
        } else if constexpr (std::is_same_v<Record, xcs::DisplayText>) {
          return makeXCSTextNode(record, color, budget);
        } else if constexpr (std::is_same_v<Record, xcs::DisplayBitmap>) {
          return makeXCSBitmapNode(record, color);
        } else if constexpr (std::is_same_v<Record, xcs::DisplayCircle>) {
          return makeXCSEllipseNode(record, color);
        } else if constexpr (std::is_same_v<Record, xcs::DisplayLine>) {
          return makeXCSLineSegmentNode(record, color);
        } else if constexpr (std::is_same_v<Record, xcs::DisplayRect> ||
                             std::is_same_v<Record, xcs::DisplayStar> ||
                             std::is_same_v<Record, xcs::DisplayRegularPolygon>) {
          // Stars and polygons are drawn as their box: their counts and scales are not used.
          return makeXCSBoxOutlineNode(record.x, record.y, record.width, record.height, color);
        } else {
          return nullptr;  // 3D text and models appear only on 3D canvases
        }
      },
      element.record());
}

std::shared_ptr<scene::Node> makeXCSPathNode(const xcs::DisplayPath& path, const Color& color,
                                             XCSSceneBudget& budget) {
  std::vector<PathPolyline> subpaths;
  if (budget.allowsPathData(path.dPath.size())) subpaths = parseSVGPathData(path.dPath);
  xcs::printDiagnosticLine("[XCS]   pathNode: angle=" + swift(path.angle) + " skew=(" +
                           swift(path.skew.x) + "," + swift(path.skew.y) +
                           ") offsetX=" + swift(path.offsetX) + " offsetY=" + swift(path.offsetY) +
                           " dPath.len=" + std::to_string(text::utf8CodePointCount(path.dPath)) +
                           " subpaths=" + std::to_string(subpaths.size()));
  if (subpaths.empty()) {
    xcs::printDiagnosticLine(
        "[XCS]   pathNode: no subpaths parsed — dPath prefix: " +
        std::string(text::prefixCodePoints(path.dPath, kPathPrefixCharacters)));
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
    if (!budget.takePathPoints(subpath.size())) break;
    points.clear();
    points.reserve(subpath.size());
    for (const scene::Vec2& p : subpath) {
      const float x = xx * p.x + xy * p.y + tx;
      const float y = yx * p.x + yy * p.y + ty;
      points.emplace_back(x, -y, 0.0f);
    }
    if (auto line = makeLineNode(points, color)) group->addChildNode(std::move(line));
  }
  if (group->childNodes().empty()) return nullptr;
  return group;
}

std::shared_ptr<scene::Node> makeXCSBoxOutlineNode(double x, double y, double width, double height,
                                                   const Color& color) {
  return makePlateLineNode(boxOutline(x, y, width, height), color);
}

std::shared_ptr<scene::Node> makeXCSEllipseNode(const xcs::DisplayCircle& circle,
                                                const Color& color) {
  const float rx = static_cast<float>(circle.width) / 2.0f;
  const float ry = static_cast<float>(circle.height) / 2.0f;
  const float cx = static_cast<float>(circle.x) + rx;
  const float cy = static_cast<float>(circle.y) + ry;
  std::vector<scene::Vec3> points;
  points.reserve(65);
  for (int i = 0; i <= 64; ++i) {
    const float theta = 2.0f * static_cast<float>(i) * kCanvasPi / 64.0f;
    points.emplace_back(cx + rx * std::cos(theta), -cy + ry * std::sin(theta), 0.0f);
  }
  return makeLineNode(points, color);
}

std::shared_ptr<scene::Node> makeXCSLineSegmentNode(const xcs::DisplayLine& line,
                                                    const Color& color) {
  const scene::Vec3 points[] = {{static_cast<float>(line.x), static_cast<float>(-line.y), 0.0f},
                                {static_cast<float>(line.x + line.endPoint.x),
                                 static_cast<float>(-(line.y + line.endPoint.y)), 0.0f}};
  return makeLineNode(points, color);
}

std::shared_ptr<scene::Node> makeXCSBitmapPlaceholderNode(const xcs::DisplayBitmap& bitmap,
                                                          const Color& color) {
  Color translucent = color;
  translucent.alpha = 0.4;
  auto node =
      makePlateFillNode(boxOutline(bitmap.x, bitmap.y, bitmap.width, bitmap.height), translucent);
  if (!node) return nullptr;
  node->setName("bitmapPlaceholder");
  node->setPosition({0, 0, 0.05f});
  return node;
}

std::shared_ptr<scene::Node> makeXCSBitmapNode(const xcs::DisplayBitmap& bitmap,
                                               const Color& color) {
  const std::size_t comma = bitmap.base64.find(',');
  const bool drawable = std::isfinite(bitmap.width) && std::isfinite(bitmap.height) &&
                        bitmap.width > 0 && bitmap.height > 0;
  if (comma == std::string::npos || !drawable) return makeXCSBitmapPlaceholderNode(bitmap, color);
  const auto bytes =
      decodeBase64IgnoringUnknownCharacters(std::string_view(bitmap.base64).substr(comma + 1));
  if (!bytes) return makeXCSBitmapPlaceholderNode(bitmap, color);
  auto picture = image::decodeImage(*bytes);
  if (!picture) return makeXCSBitmapPlaceholderNode(bitmap, color);

  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = std::make_shared<const image::Image>(std::move(*picture));
  material->isDoubleSided = true;
  auto plane = scene::makePlane(bitmap.width, bitmap.height);
  plane->materials = {std::move(material)};
  auto planeNode = scene::Node::make(std::move(plane));
  planeNode->setPosition(
      {static_cast<float>(bitmap.width / 2), static_cast<float>(-bitmap.height / 2), 0.0f});

  auto container = scene::Node::make();
  container->setPosition(
      {static_cast<float>(bitmap.offsetX), static_cast<float>(-bitmap.offsetY), 0.05f});
  container->setEulerAngles({0, 0, static_cast<float>(-bitmap.angle * M_PI / 180.0)});
  container->addChildNode(std::move(planeNode));
  return container;
}

std::shared_ptr<scene::Node> makeXCSTextNode(const xcs::DisplayText& element, const Color& color,
                                             XCSSceneBudget& budget) {
  std::string string = element.style.isUppercase ? text::uppercased(element.text) : element.text;
  if (text::trimWhitespaceAndNewlines(string).empty()) return nullptr;
  const std::size_t length = text::utf8CodePointCount(string);
  const std::size_t granted = budget.takeTextCharacters(length);
  if (granted == 0) return nullptr;
  if (granted < length) string = std::string(text::prefixCodePoints(string, granted));

  auto geometry = flatTextGeometry(string, element.style, color);
  if (!geometry) return nullptr;
  const scene::BoundingBox box = geometry->boundingBox();
  auto textNode = scene::Node::make(geometry);
  const double width = box.valid ? box.max.x - box.min.x : 0.0;
  const double x = (element.width - width) / 2 - (box.valid ? box.min.x : 0.0f);
  const double maxY = box.valid ? box.max.y : 0.0f;
  // Text with its font's metrics hangs from its cap height; text without them sits on its
  // box's top edge.
  const double y =
      element.fontData ? element.fontData->fontInfo.capHeight * kPointsToMillimetres - maxY : maxY;
  textNode->setPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});

  auto container = scene::Node::make();
  container->setPosition(
      {static_cast<float>(element.offsetX), static_cast<float>(-element.offsetY), 0.1f});
  container->setEulerAngles({0, 0, static_cast<float>(-element.angle * M_PI / 180.0)});
  container->addChildNode(std::move(textNode));
  return container;
}

}  // namespace vf
