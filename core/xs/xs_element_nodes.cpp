// The nodes of the flat elements of an XS canvas.

#include <string>
#include <vector>

#include "core/laser/canvas_element_nodes.h"
#include "core/laser/canvas_primitives.h"
#include "core/laser/svg_path_data.h"
#include "core/viewer/scene_helpers.h"
#include "core/xs/xs_reader.h"
#include "core/xs/xs_scene_builder.h"

namespace vf {
namespace {

// The path's own data, else its vector file entry; empty when neither gives any. A view, not a
// copy: many paths may name one large entry.
std::string_view pathData(const XSDisplayPath& path, XSPackage& archive) {
  if (!path.dPath.empty()) return path.dPath;
  if (!path.vectorRef) return {};
  try {
    const std::string* data = XSReader::findVectorPathData(path.vectorRef->vectorHash,
                                                           path.vectorRef->bucketType, archive);
    return data ? std::string_view(*data) : std::string_view();
  } catch (const Error&) {
    return {};  // a damaged vector file draws the path like one without data
  }
}

}  // namespace

Color XSSceneBuilder::elementColor(std::string_view layerTag) {
  return layerTag.empty() ? kControlAccentColor : sceneColorFromHex(layerTag);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makePathNode(const XSDisplayPath& path,
                                                          XSPackage& archive, const Color& color,
                                                          LaserSceneBudget& budget) {
  const std::string_view data = pathData(path, archive);
  if (!budget.allowsPathData(data.size())) return nullptr;
  const std::vector<PathPolyline> subpaths = parseSVGPathData(data);
  if (subpaths.empty()) {
    if (path.width > 0 && path.height > 0) {
      Color translucent = color;
      translucent.alpha = kPlaceholderAlpha;
      return makePlateLineNode(canvasBoxOutline(path.x, path.y, path.width, path.height),
                               translucent);
    }
    return nullptr;
  }

  const CanvasPathTransform t = canvasPathTransform(path);

  auto group = scene::Node::make();
  std::vector<scene::Vec3> points;
  for (const PathPolyline& subpath : subpaths) {
    if (subpath.size() < 2) continue;
    if (!budget.takePathPoints(subpath.size())) break;
    points.clear();
    points.reserve(subpath.size());
    for (const scene::Vec2& p : subpath)
      points.emplace_back(t.tx + t.xx * p.x + t.xy * p.y, -(t.ty + t.yx * p.x + t.yy * p.y), 0.0f);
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
  if (!picture)
    return makeBitmapPlaceholderNode(bitmap.x, bitmap.y, bitmap.width, bitmap.height, color);
  return makeBitmapPictureNode(std::move(*picture), bitmap.width, bitmap.height, bitmap.offsetX,
                               bitmap.offsetY, bitmap.angle);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeEllipseNode(const XSDisplayCircle& circle,
                                                             const Color& color) {
  return makeCanvasEllipseNode(circle.x, circle.y, circle.width, circle.height, color);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeBoxOutlineNode(const XSDisplayBox& box,
                                                                const Color& color) {
  // Stars and regular polygons carry no point counts or radii: they are drawn as their box.
  return makePlateLineNode(canvasBoxOutline(box.x, box.y, box.width, box.height), color);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeLineSegmentNode(const XSDisplayLine& line,
                                                                 const Color& color) {
  return makeCanvasLineSegmentNode(line.x, line.y, line.endPoint.x, line.endPoint.y, color);
}

std::shared_ptr<scene::Node> XSSceneBuilder::makeTextNode(const XSDisplayText& element,
                                                          const Color& color,
                                                          LaserSceneBudget& budget) {
  std::string string =
      budget.takeText(element.text, element.style.isUppercase, element.style.fontSize);
  if (string.empty()) return nullptr;
  auto geometry = makeFlatTextGeometry(std::move(string), element.style.fontFamily,
                                       element.style.fontSubfamily, element.style.fontSize, color);
  if (!geometry) return nullptr;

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

  auto container = makePlacedContainerNode(element.offsetX, element.offsetY, 0.1f, element.angle);
  container->addChildNode(std::move(textNode));
  return container;
}

}  // namespace vf
