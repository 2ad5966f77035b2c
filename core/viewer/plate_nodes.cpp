// The plate outline, fill and label nodes of the formats that draw a build plate or work area.
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/viewer/scene_helpers.h"
#include "platform/glyphs/polygon_triangulation.h"
#include "platform/glyphs/text.h"
#include "platform/scene/geometry.h"
#include "platform/scene/material.h"

namespace vf {
namespace {

// Builds one vertex source and one element over it, so the indices must refer to positions in
// `vertices`.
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
  // Checked before front() is read below, which would be undefined on an empty span.
  if (vertices.size() < 3) return nullptr;
  std::vector<scene::Vec3> closed(vertices.begin(), vertices.end());
  // Repeating the first point turns the closing edge into an ordinary segment. A 4-point outline
  // becomes 5 points and 4 segments, so 8 indices: 0 1, 1 2, 2 3, 3 4.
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
  // The fill node gets no offset, so an outline of the same points lies 0.05 above it in z and the
  // two do not share a plane.
  node->setPosition(scene::Vec3(0, 0, 0.05f));
  return node;
}

std::shared_ptr<scene::Node> makePlateFillNode(std::span<const scene::Vec3> polygon,
                                               const Color& color) {
  // A new budget for each call: what this polygon uses is not charged to other plates.
  glyphs::TriangulationBudget budget;
  return makePlateFillNode(polygon, color, budget);
}

std::shared_ptr<scene::Node> makePlateFillNode(std::span<const scene::Vec3> polygon,
                                               const Color& color,
                                               glyphs::TriangulationBudget& budget) {
  if (polygon.size() < 3) return nullptr;
  std::vector<std::uint32_t> indices;
  // The indices number the polygon's own points, which is why the same span is passed on as the
  // vertices below.
  glyphs::triangulatePolygon(polygon, budget, indices);

  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = color;
  // The outline may run either way round, so the fill has to show from both sides whatever its
  // winding.
  material->isDoubleSided = true;

  auto node = scene::Node::make(
      makePlateGeometry(polygon, indices, scene::PrimitiveType::triangles, material));
  node->setName("plateFillNode");
  return node;
}

std::shared_ptr<scene::Node> makePlateLabelNode(std::string_view text, const ModelColors& colors,
                                                const scene::Vec3& position) {
  glyphs::TextDescriptor descriptor;
  descriptor.string = std::string(text);
  descriptor.font =
      glyphs::resolveFont({.family = "sans-serif", .size = 12, .weight = glyphs::FontWeight::bold});
  descriptor.extrusionDepth = 0.15;
  descriptor.flatness = 0.2;
  descriptor.alignment = glyphs::TextAlignment::left;
  // The geometry has to exist before the node is placed, since the pivot at the end is worked out
  // from its bounding box.
  auto geometry = glyphs::makeText(descriptor);

  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = colors.lightPlateInfo;
  material->emission.contents = colors.lightPlateInfo;
  geometry->materials = {std::move(material)};

  auto node = scene::Node::make(geometry);
  node->setName("plateLabelNode");
  node->setPosition(position);
  // The lower left corner of the text's box marks the position; its depth is not shifted.
  const auto& box = geometry->boundingBox();
  // The pivot point lands on the node's position. With a box minimum of (1, -2), the text's point
  // (1, -2, 0) ends up at `position`, which cancels any offset left by the glyph layout.
  node->setPivot(glm::translate(scene::Mat4(1.0f), scene::Vec3(box.min.x, box.min.y, 0)));
  return node;
}

}  // namespace vf
