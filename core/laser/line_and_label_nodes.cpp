// Polylines and flat labels of the laser canvases.
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/laser/canvas_primitives.h"
#include "core/laser/detail/line_geometry.h"
#include "platform/glyphs/text.h"

namespace vf {
namespace detail {

std::shared_ptr<scene::Material> makeUnlitMaterial(const Color& color) {
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  material->emission.contents = color;
  return material;
}

std::shared_ptr<scene::Geometry> makeLineGeometry(std::span<const scene::Vec3> vertices,
                                                  std::span<const std::uint32_t> indices,
                                                  const Color& color) {
  auto geometry = scene::Geometry::make(
      {scene::GeometrySource::vertices(vertices)},
      {scene::GeometryElement::fromIndices(indices, scene::PrimitiveType::line)});
  geometry->materials = {makeUnlitMaterial(color)};
  return geometry;
}

}  // namespace detail

namespace {

bool isFinite(const scene::Vec3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

std::shared_ptr<scene::Node> makeLineNode(std::span<const scene::Vec3> points, const Color& color) {
  if (points.size() < 2) return nullptr;
  std::vector<scene::Vec3> vertices;
  std::vector<std::uint32_t> indices;
  vertices.reserve(points.size());
  indices.reserve((points.size() - 1) * 2);
  // A point that overflowed in the caller's transform is left out and breaks the line there,
  // so no segment runs to infinity and the scene's bounds stay finite.
  bool joinsPrevious = false;
  for (const auto& point : points) {
    if (!isFinite(point)) {
      joinsPrevious = false;
      continue;
    }
    const auto index = static_cast<std::uint32_t>(vertices.size());
    if (joinsPrevious) indices.insert(indices.end(), {index - 1, index});
    vertices.push_back(point);
    joinsPrevious = true;
  }
  if (indices.empty()) return nullptr;
  auto node = scene::Node::make(detail::makeLineGeometry(vertices, indices, color));
  node->setPosition(scene::Vec3(0, 0, 0.1f));
  return node;
}

std::shared_ptr<scene::Node> makeTextLabelNode(std::string_view text, double size,
                                               const Color& color) {
  glyphs::TextDescriptor descriptor;
  descriptor.string = std::string(text);
  descriptor.font = glyphs::systemFont(size);
  descriptor.extrusionDepth = 0;
  descriptor.flatness = 0.5;
  auto geometry = glyphs::makeText(descriptor);
  geometry->name = descriptor.string;  // a text geometry keeps its string, as the platform's does
  geometry->materials = {detail::makeUnlitMaterial(color)};

  auto node = scene::Node::make(geometry);
  // The node's position names the bottom centre of the text's box.
  const auto& box = geometry->boundingBox();
  node->setPivot(
      glm::translate(scene::Mat4(1.0f), scene::Vec3((box.min.x + box.max.x) / 2, box.min.y, 0)));
  return node;
}

}  // namespace vf
