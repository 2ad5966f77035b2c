// The plate outline, fill and label nodes of the formats that draw a build plate or work area.
#include <vector>

#include "core/viewer/detail/polygon_triangulation.h"
#include "core/viewer/scene_helpers.h"
#include "platform/scene/geometry.h"
#include "platform/scene/material.h"

namespace vf {
namespace {

std::shared_ptr<scene::Geometry> makePlateGeometry(std::span<const scene::Vec3> vertices,
                                                   std::span<const std::uint32_t> indices,
                                                   scene::PrimitiveType type,
                                                   std::shared_ptr<scene::Material> material) {
  auto geometry = scene::Geometry::make({scene::GeometrySource::vertices(vertices)},
                                        {scene::GeometryElement::fromIndices(indices, type)});
  geometry->materials = {std::move(material)};
  return geometry;
}

}  // namespace

std::shared_ptr<scene::Node> makePlateLineNode(std::span<const scene::Vec3> vertices,
                                               const Color& color) {
  if (vertices.size() < 3) return nullptr;
  std::vector<scene::Vec3> closed(vertices.begin(), vertices.end());
  closed.push_back(vertices.front());
  std::vector<std::uint32_t> indices;
  indices.reserve((closed.size() - 1) * 2);
  for (std::uint32_t i = 0; i + 1 < closed.size(); ++i)
    indices.insert(indices.end(), {i, i + 1});

  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  material->emission.contents = color;

  auto node =
      scene::Node::make(makePlateGeometry(closed, indices, scene::PrimitiveType::line, material));
  node->setPosition(scene::Vec3(0, 0, 0.05f));
  return node;
}

std::shared_ptr<scene::Node> makePlateFillNode(std::span<const scene::Vec3> polygon,
                                               const Color& color) {
  if (polygon.size() < 3) return nullptr;
  const auto indices = detail::triangulatePolygon(polygon);

  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  material->isDoubleSided = true;

  auto node = scene::Node::make(
      makePlateGeometry(polygon, indices, scene::PrimitiveType::triangles, material));
  node->setName("plateFillNode");
  return node;
}

}  // namespace vf
