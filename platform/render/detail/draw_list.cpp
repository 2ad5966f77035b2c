/*
 * Flattens the scene tree into the lists one frame draws from. collectDrawList walks the nodes
 * depth-first, handing world transform and opacity down from parent to child, and addNodeContent
 * adds each visible node's light and geometry. The items hold plain pointers to nodes, lights and
 * materials, so the scene must stay alive and keep them in place while the list is used.
 */
#include "platform/render/detail/draw_list.h"

#include <cmath>
#include <utility>

namespace vf::render::detail {
namespace {

struct Pending {
  const scene::Node* node;
  scene::Mat4 parentWorld;
  float parentOpacity;
};

// A node scaled to zero yields a zero vector, and dividing by its length would give NaN; such a
// direction becomes the fallback.
scene::Vec3 unitOrDefault(const scene::Vec3& v, const scene::Vec3& fallback) {
  const float length = glm::length(v);
  return std::isfinite(length) && length > 0.0f ? v / length : fallback;
}

void addNodeContent(const scene::Node& node, const scene::Mat4& world, float opacity,
                    DrawList& list) {
  if (const auto& light = node.light()) {
    LightItem item;
    item.light = light.get();
    item.position = scene::Vec3(world[3]);
    // With w = 0 the node's translation has no effect, only its rotation and scale; the scale is
    // then removed by normalizing.
    item.direction = unitOrDefault(scene::Vec3(world * scene::Vec4(0, 0, -1, 0)), {0, 0, -1});
    list.lights.push_back(item);
  }
  const auto& geometry = node.geometry();
  if (!geometry || geometry->elements().empty()) return;

  // One transform serves all elements of the geometry: three elements give three items with the
  // same index.
  const auto transformIndex = static_cast<std::uint32_t>(list.transforms.size());
  list.transforms.push_back(world);
  const auto& box = geometry->boundingBox();
  if (box.valid) list.worldBounds.include(box.transformed(world));
  for (std::size_t e = 0; e < geometry->elements().size(); ++e) {
    // Skips the empty slot but keeps counting, so later elements keep their own index and thus
    // their material.
    if (!geometry->elements()[e]) continue;
    DrawItem item;
    item.node = &node;
    item.element = e;
    item.material = &materialFor(*geometry, e);
    item.transform = transformIndex;
    item.opacity = opacity;
    list.items.push_back(item);
  }
}

}  // namespace

const scene::Material& materialFor(const scene::Geometry& geometry, std::size_t element) {
  // Static, because draw items keep the address of the returned material.
  static const scene::Material defaultMaterial;
  const auto& materials = geometry.materials;
  if (materials.empty()) return defaultMaterial;
  // Materials repeat when there are fewer than elements: with 2 materials, element 3 uses
  // materials[1]. An empty slot falls back to the default.
  const auto& material = materials[element % materials.size()];
  return material ? *material : defaultMaterial;
}

DrawList collectDrawList(const scene::Scene& scene, bool presentation) {
  DrawList list;
  std::vector<Pending> stack;
  stack.push_back({scene.rootNode().get(), scene::Mat4(1.0f), 1.0f});
  while (!stack.empty()) {
    // Copied before the pop, which destroys the entry.
    const Pending pending = stack.back();
    stack.pop_back();
    const scene::Node& node = *pending.node;
    if (node.isHidden()) continue;

    const scene::Mat4 local =
        presentation ? node.presentationLocalTransform() : node.localTransform();
    const scene::Mat4 world = pending.parentWorld * local;
    // Opacity multiplies down the tree: 0.5 under 0.5 gives 0.25. A node at 0 is still listed;
    // only isHidden() removes one.
    const float opacity = pending.parentOpacity * static_cast<float>(node.opacity());
    addNodeContent(node, world, opacity, list);

    // Reverse push keeps pre-order, so draw order follows the scene's child order.
    const auto& children = node.childNodes();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (*child) stack.push_back({child->get(), world, opacity});
    }
  }
  return list;
}

}  // namespace vf::render::detail
