// The material block of a 3D canvas and the millimetre grid under it.
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/laser/canvas_primitives.h"
#include "core/laser/detail/line_geometry.h"
#include "platform/scene/material.h"
#include "platform/scene/primitives.h"

namespace vf {
namespace {

constexpr float kGridSpacing = 5;
constexpr double kGridLabelSize = 3.5;

std::shared_ptr<scene::Node> makeBlockFillNode(float sizeX, float sizeY, float sizeZ) {
  auto box = scene::makeBox(sizeX, sizeY, sizeZ, 0);
  auto material = scene::Material::make();
  // Constant lighting keeps the studio lights from shading the fill.
  material->lightingModel = scene::LightingModel::constant;
  material->diffuse.contents = Color::grey(0.92, 0.12);
  material->isDoubleSided = true;
  // Without depth writes the fill cannot hide elements inside or behind the block that are drawn
  // after it.
  material->writesToDepthBuffer = false;
  material->blendMode = scene::BlendMode::alpha;
  box->materials = {material};
  auto node = scene::Node::make(box);
  // The box is centred on its own origin, so it is raised by half its height to stand on z 0.
  node->setPosition(scene::Vec3(0, 0, sizeZ / 2));
  return node;
}

// Lines every 5 units from the canvas origin: how many steps cover `extent`, or nothing when
// the extent is negative, not finite or too large to draw.
std::optional<long> gridSteps(float extent) {
  const float steps = extent / kGridSpacing;
  // Must precede the rounding, because lround has no defined result for NaN or infinity.
  if (!std::isfinite(steps) || steps < 0) return std::nullopt;
  // Rounds to the nearest step, not up: an extent of 102 gives 20 steps and ends at 100, while 103
  // gives 21 and ends at 105.
  const long count = std::lround(steps);
  if (count > kMaxBaseGridLinesPerAxis) return std::nullopt;
  return count;
}

void addGridLabels(scene::Node& grid, long steps, const Color& color, bool alongTop, float a,
                   float b) {
  // Every second line gets a label, so 5 steps give the labels 0, 10 and 20. The text 5 * i has to
  // match kGridSpacing.
  for (long i = 0; i <= steps; i += 2) {
    const float offset = kGridSpacing * static_cast<float>(i);
    auto label = makeTextLabelNode(std::to_string(5 * i), kGridLabelSize, color);
    // Top labels run right from the canvas's left edge, 5 above its top edge; left labels run down
    // from the top edge, 5 to its left.
    label->setPosition(alongTop ? scene::Vec3(-a + offset, b + 5, 0)
                                : scene::Vec3(-a - 5, b - offset, 0));
    grid.addChildNode(std::move(label));
  }
}

}  // namespace

std::shared_ptr<scene::Node> makeMaterialCubeNode(const Color& color, float sizeX, float sizeY,
                                                  float sizeZ) {
  const float hx = sizeX / 2;
  const float hy = sizeY / 2;
  // Corners 0 to 3 go round the base and 4 to 7 repeat that order at the top, so corner i + 4 is
  // right above corner i. The edge table relies on this: four base edges, four top edges, four
  // uprights.
  const std::array<scene::Vec3, 8> corners{{
      {-hx, hy, 0},
      {hx, hy, 0},
      {hx, -hy, 0},
      {-hx, -hy, 0},
      {-hx, hy, sizeZ},
      {hx, hy, sizeZ},
      {hx, -hy, sizeZ},
      {-hx, -hy, sizeZ},
  }};
  constexpr std::array<std::pair<int, int>, 12> edges{{
      {0, 1},
      {1, 2},
      {2, 3},
      {3, 0},
      {4, 5},
      {5, 6},
      {6, 7},
      {7, 4},
      {0, 4},
      {1, 5},
      {2, 6},
      {3, 7},
  }};
  std::vector<scene::Vec3> vertices;
  std::vector<std::uint32_t> indices;
  // Each edge has its own two vertices, so the 12 edges give 24 vertices and 24 indices.
  for (const auto& [from, to] : edges) {
    const auto index = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(corners[static_cast<std::size_t>(from)]);
    vertices.push_back(corners[static_cast<std::size_t>(to)]);
    indices.insert(indices.end(), {index, index + 1});
  }
  auto wireframe = scene::Node::make(detail::makeLineGeometry(vertices, indices, color));
  wireframe->setName("wireframe");

  auto block = scene::Node::make();
  block->addChildNode(std::move(wireframe));
  block->addChildNode(makeBlockFillNode(sizeX, sizeY, sizeZ));
  return block;
}

std::shared_ptr<scene::Node> makeBaseGridNode(const ModelColors& colors, float width, float height,
                                              float originX, float originY) {
  auto grid = scene::Node::make();
  // The extent runs from the canvas origin to the block's far edge. A width of 100 with originX 20
  // gives 120, so 24 steps; a is then 70 and the lines run from x -70 to 50, which is the block's
  // right edge.
  const auto stepsX = gridSteps(width + originX);
  const auto stepsY = gridSteps(height + originY);
  const float a = width / 2 + originX;   // material centre to the canvas's left edge
  const float b = height / 2 + originY;  // material centre to the canvas's top edge
  if (!stepsX || !stepsY || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(width) ||
      !std::isfinite(height)) {
    // Returns an empty node and not null, since addMaterialBlockNodes names the result without a
    // check.
    return grid;
  }
  const Color color = colors.lightPlateGrid.withAlpha(0.6);

  std::vector<scene::Vec3> vertices;
  std::vector<std::uint32_t> indices;
  const auto addLine = [&](const scene::Vec3& from, const scene::Vec3& to) {
    const auto index = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {from, to});
    indices.insert(indices.end(), {index, index + 1});
  };
  // The count is of steps, so there is one line more than that, and an extent of 0 still draws
  // one.
  for (long i = 0; i <= *stepsY; ++i) {
    const float y = b - kGridSpacing * static_cast<float>(i);
    addLine({-a, y, 0}, {width / 2, y, 0});
  }
  for (long j = 0; j <= *stepsX; ++j) {
    // Lines start at the canvas edge, not the block's, so they line up with the block only if its
    // offset is a multiple of 5.
    const float x = -a + kGridSpacing * static_cast<float>(j);
    addLine({x, -height / 2, 0}, {x, b, 0});
  }
  // All lines share one geometry, while each label is a node of its own.
  grid->addChildNode(scene::Node::make(detail::makeLineGeometry(vertices, indices, color)));
  addGridLabels(*grid, *stepsX, color, true, a, b);
  addGridLabels(*grid, *stepsY, color, false, a, b);
  return grid;
}

}  // namespace vf
