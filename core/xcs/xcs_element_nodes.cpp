/*
 * Turns one element record into a scene node, with makeXCSElementNode as the entry point: it drops
 * hidden elements, picks the colour from the layer tag and dispatches on the record's type. Paths
 * and texts also draw on the budget shared by the whole scene, so what they yield can depend on
 * the elements handled before them. Canvas y grows downwards and scene y upwards, which is why
 * path points are negated on the way out. A null result means nothing to draw and is not an error.
 */
#include "core/xcs/xcs_element_nodes.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/laser/base64.h"
#include "core/laser/canvas_element_nodes.h"
#include "core/laser/canvas_primitives.h"
#include "core/laser/svg_path_data.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/scene_helpers.h"
#include "core/xcs/detail/element_access.h"
#include "core/xcs/diagnostics.h"
#include "platform/image/decoder.h"
#include "platform/text/number_formatting.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

// Bounds how much of an unparsed path the diagnostic line quotes, counted in code points so that a
// UTF-8 character is not cut in half.
constexpr std::size_t kPathPrefixCharacters = 80;

std::string swift(double value) {
  return text::formatSwiftDouble(value);
}

}  // namespace

// An absent tag and an empty one both give the accent colour; other text goes to the hex reader,
// which also settles malformed tags.
Color xcsElementColor(const xcs::AnyDisplayElement& element) {
  const std::string* tag = detail::elementLayerTag(element);
  if (!tag || tag->empty()) return kControlAccentColor;
  return sceneColorFromHex(*tag);
}

std::shared_ptr<scene::Node> makeXCSElementNode(const xcs::AnyDisplayElement& element,
                                                XCSSceneBudget& budget) {
  if (!detail::isElementVisible(element)) return nullptr;
  const Color color = xcsElementColor(element);
  // The branch is chosen at compile time for each record type. A kind added to the variant without
  // a branch of its own falls to the last one and draws nothing, with no compile error to point it
  // out.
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
  // The size is checked before parsing, so a path over the budget is not parsed at all. It then
  // leaves by the same route as an unparsable one: zero subpaths, the prefix line and null.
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

  const CanvasPathTransform t = canvasPathTransform(path);

  auto group = scene::Node::make();
  std::vector<scene::Vec3> points;
  for (const PathPolyline& subpath : subpaths) {
    // A single point makes no line, and skipping it here keeps it from being charged to the
    // budget.
    if (subpath.size() < 2) continue;
    // When the budget refuses a subpath the loop stops, but the lines already in the group stay,
    // so a path may be drawn in part.
    if (!budget.takePathPoints(subpath.size())) break;
    // The vector is reused between subpaths; clearing it keeps its capacity and saves allocations.
    points.clear();
    points.reserve(subpath.size());
    for (const scene::Vec2& p : subpath) {
      // Applies the 2D affine transform in canvas coordinates and negates y only afterwards. With
      // xx = yy = 1, xy = yx = 0, tx = 10 and ty = 5, the point (2, 3) becomes (12, 8) and is
      // stored as (12, -8, 0). Negating before the transform would turn rotations and skews the
      // wrong way.
      const float x = t.xx * p.x + t.xy * p.y + t.tx;
      const float y = t.yx * p.x + t.yy * p.y + t.ty;
      points.emplace_back(x, -y, 0.0f);
    }
    if (auto line = makeLineNode(points, color)) group->addChildNode(std::move(line));
  }
  // An empty group would count as a drawn element for the caller, so it is turned into null.
  if (group->childNodes().empty()) return nullptr;
  return group;
}

std::shared_ptr<scene::Node> makeXCSBoxOutlineNode(double x, double y, double width, double height,
                                                   const Color& color) {
  return makePlateLineNode(canvasBoxOutline(x, y, width, height), color);
}

std::shared_ptr<scene::Node> makeXCSEllipseNode(const xcs::DisplayCircle& circle,
                                                const Color& color) {
  return makeCanvasEllipseNode(circle.x, circle.y, circle.width, circle.height, color);
}

std::shared_ptr<scene::Node> makeXCSLineSegmentNode(const xcs::DisplayLine& line,
                                                    const Color& color) {
  return makeCanvasLineSegmentNode(line.x, line.y, line.endPoint.x, line.endPoint.y, color);
}

std::shared_ptr<scene::Node> makeXCSBitmapPlaceholderNode(const xcs::DisplayBitmap& bitmap,
                                                          const Color& color) {
  return makeBitmapPlaceholderNode(bitmap.x, bitmap.y, bitmap.width, bitmap.height, color);
}

std::shared_ptr<scene::Node> makeXCSBitmapNode(const xcs::DisplayBitmap& bitmap,
                                               const Color& color) {
  // The picture follows the first comma, as in a data URL: of "data:image/png;base64,AAAA" only
  // "AAAA" is decoded. Text without a comma gets the placeholder.
  const std::size_t comma = bitmap.base64.find(',');
  // The finite test is needed beside the sign test because infinity is greater than zero; NaN
  // fails both.
  const bool drawable = std::isfinite(bitmap.width) && std::isfinite(bitmap.height) &&
                        bitmap.width > 0 && bitmap.height > 0;
  if (comma == std::string::npos || !drawable) return makeXCSBitmapPlaceholderNode(bitmap, color);
  const auto bytes =
      decodeBase64IgnoringUnknownCharacters(std::string_view(bitmap.base64).substr(comma + 1));
  if (!bytes) return makeXCSBitmapPlaceholderNode(bitmap, color);
  auto picture = image::decodeImage(*bytes);
  if (!picture) return makeXCSBitmapPlaceholderNode(bitmap, color);

  // The picture is placed by the offsets and the angle, while the placeholder uses x and y and is
  // given no angle.
  return makeBitmapPictureNode(std::move(*picture), bitmap.width, bitmap.height, bitmap.offsetX,
                               bitmap.offsetY, bitmap.angle);
}

std::shared_ptr<scene::Node> makeXCSTextNode(const xcs::DisplayText& element, const Color& color,
                                             XCSSceneBudget& budget) {
  std::string string =
      budget.takeText(element.text, element.style.isUppercase, element.style.fontSize);
  if (string.empty()) return nullptr;

  auto geometry = makeFlatTextGeometry(std::move(string), element.style.fontFamily,
                                       element.style.fontSubfamily, element.style.fontSize, color);
  if (!geometry) return nullptr;
  const scene::BoundingBox box = geometry->boundingBox();
  auto textNode = scene::Node::make(geometry);
  // Centres the glyph box in the element's width. For a width of 100 and a box from 10 to 70, x is
  // (100 - 60) / 2 - 10 = 10, so the text spans 20 to 80. Subtracting min.x matters because the
  // box need not start at 0.
  const double width = box.valid ? box.max.x - box.min.x : 0.0;
  const double x = (element.width - width) / 2 - (box.valid ? box.min.x : 0.0f);
  // With font metrics, y + maxY is the height of the text's top, so maxY cancels out: a scaled cap
  // height of 5 and a maxY of 7 give y = -2 and a top at 5.
  const double maxY = box.valid ? box.max.y : 0.0f;
  // Text with its font's metrics hangs from its cap height; text without them sits on its
  // box's top edge.
  const double y =
      element.fontData ? element.fontData->fontInfo.capHeight * kPointsToMillimetres - maxY : maxY;
  textNode->setPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});

  // The centring stays on the inner node, while the offset and angle go to the container, so
  // neither has to allow for the other.
  auto container = makePlacedContainerNode(element.offsetX, element.offsetY, 0.1f, element.angle);
  container->addChildNode(std::move(textNode));
  return container;
}

}  // namespace vf
