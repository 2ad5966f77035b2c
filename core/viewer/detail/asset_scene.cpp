/*
 * Converts an imported tree of mesh objects into scene nodes that draw from the importer's own
 * buffers. makeAssetScene walks the top-level objects, makeAssetNode recurses through their
 * children, and makeAssetGeometry turns each mesh into sources, elements, a bounding box and
 * materials. Branches with nothing to draw are dropped on the way up, and a model left empty is
 * refused before it is normalised and lit. The asset is taken by mutable reference because missing
 * normals are generated into its meshes.
 */
#include "core/viewer/detail/asset_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/viewer/scene_error.h"
#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"
#include "platform/concurrency/background_pool.h"
#include "platform/scene/material.h"

namespace vf::detail {
namespace {

std::shared_ptr<const scene::GeometrySource> makeSource(const asset::VertexAttribute& attribute,
                                                        scene::Semantic semantic,
                                                        std::size_t vertexCount) {
  // Callers pass attributes that attributeIn has already matched to float3 or float2, so two cases
  // are enough. The 4 passed below is the size of one float component in bytes.
  const int components = attribute.format == asset::VertexFormat::float3 ? 3 : 2;
  // The source shares the importer's buffer: the same bytes a copy of
  // (n - 1) × stride + size would hold, without the copy.
  return std::make_shared<scene::GeometrySource>(
      attribute.buffer, semantic, static_cast<std::int64_t>(vertexCount), true, components, 4,
      static_cast<std::int64_t>(attribute.offset), static_cast<std::int64_t>(attribute.stride));
}

// An attribute stored in another format counts as absent, which keeps makeSource's component count
// true to the data.
const asset::VertexAttribute* attributeIn(const asset::Mesh& mesh, std::string_view name,
                                          asset::VertexFormat format) {
  const auto* attribute = mesh.vertexAttribute(name);
  return attribute != nullptr && attribute->format == format ? attribute : nullptr;
}

struct ElementKind {
  scene::PrimitiveType type;
  std::int64_t primitiveCount;
};

// Derives the primitive count from the index count. Integer division drops an incomplete tail: 7
// indices make 2 triangles. A strip of 5 makes 3. Quads and variable topology have no counterpart
// here, so such submeshes are not drawn.
std::optional<ElementKind> elementKind(const asset::Submesh& submesh) {
  // The cast to a signed type comes before the strip's "count - 2": an empty strip gives -2, which
  // makeElement refuses, where an unsigned count would wrap to a huge number.
  const auto count = static_cast<std::int64_t>(submesh.indexCount());
  switch (submesh.geometryType()) {
    case asset::GeometryType::points:
      return ElementKind{scene::PrimitiveType::point, count};
    case asset::GeometryType::lines:
      return ElementKind{scene::PrimitiveType::line, count / 2};
    case asset::GeometryType::triangles:
      return ElementKind{scene::PrimitiveType::triangles, count / 3};
    case asset::GeometryType::triangleStrips:
      return ElementKind{scene::PrimitiveType::triangleStrip, count - 2};
    case asset::GeometryType::quads:
    case asset::GeometryType::variableTopology:
      return std::nullopt;
  }
  return std::nullopt;
}

std::shared_ptr<scene::GeometryElement> makeElement(const asset::Submesh& submesh) {
  const auto kind = elementKind(submesh);
  if (!kind || kind->primitiveCount <= 0) return nullptr;
  // A sequential submesh is described by its type and count alone, with no index buffer handed
  // over.
  if (submesh.isSequential())
    return scene::GeometryElement::sequential(kind->type, kind->primitiveCount);
  return std::make_shared<scene::GeometryElement>(
      submesh.indexBuffer(), kind->type, kind->primitiveCount,
      static_cast<int>(asset::bytesPerIndex(submesh.indexType())));
}

// The corners of the finite positions among `count` vertices from `start` on; min and max stay
// at +/-infinity when there are none. Each comparison keeps the box's own value on a tie, as
// BoundingBox::include does, so signed zeros come out the same.
struct PositionRange {
  float min[3] = {INFINITY, INFINITY, INFINITY};
  float max[3] = {-INFINITY, -INFINITY, -INFINITY};

  void include(const std::byte* start, std::size_t stride, std::size_t count) {
    // Branch-free, so the compiler turns the loop into selects: v - v is 0 exactly for a
    // finite v (infinities and NaNs give NaN).
    float low[3] = {min[0], min[1], min[2]};
    // Working on locals matters because std::byte may alias anything: with the members in the
    // loop, the compiler would have to allow for each write changing the vertex bytes.
    float high[3] = {max[0], max[1], max[2]};
    for (std::size_t i = 0; i < count; ++i, start += stride) {
      float v[3];
      // Copied rather than cast, since offset and stride need not leave the floats aligned.
      std::memcpy(v, start, sizeof v);
      // One bad coordinate makes the sum NaN, so the whole vertex is skipped, even if its other
      // two are finite. This relies on strict float rules; a fast-math build could fold v - v to 0
      // and let every vertex through.
      const bool finite = (v[0] - v[0]) + (v[1] - v[1]) + (v[2] - v[2]) == 0.0f;
      for (int k = 0; k < 3; ++k) {
        low[k] = finite & (v[k] < low[k]) ? v[k] : low[k];
        high[k] = finite & (high[k] < v[k]) ? v[k] : high[k];
      }
    }
    for (int k = 0; k < 3; ++k) {
      min[k] = low[k];
      max[k] = high[k];
    }
  }
};

// The box of the positions, computed in parallel chunks for big meshes so that normalising a
// million-triangle model does not wait on one core. Non-finite positions are skipped, as the
// scene graph's own box computation does.
scene::BoundingBox positionBounds(const asset::VertexAttribute& positions,
                                  std::size_t vertexCount) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  // Rounds up: 150,000 vertices make 3 chunks of at most 65,536, the last with 18,928. No vertices
  // make no chunks and leave the box as constructed.
  const std::size_t chunks = (vertexCount + kChunk - 1) / kChunk;
  std::vector<PositionRange> ranges(chunks);
  const std::byte* start = positions.buffer->data() + positions.offset;
  // Each chunk writes only its own slot of the presized vector, so no lock is needed. The merge
  // below relies on all chunks being finished when parallelFor returns.
  concurrency::parallelFor(chunks, [&](std::size_t chunk) {
    const std::size_t first = chunk * kChunk;
    ranges[chunk].include(start + first * positions.stride, positions.stride,
                          std::min(vertexCount, first + kChunk) - first);
  });
  scene::BoundingBox total;
  for (const auto& range : ranges) {
    if (range.min[0] > range.max[0]) continue;  // no finite position in the chunk
    total.include(scene::Vec3(range.min[0], range.min[1], range.min[2]));
    total.include(scene::Vec3(range.max[0], range.max[1], range.max[2]));
  }
  return total;
}

}  // namespace

bool isReservedNodeName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kReserved{
      "plateFillNode", "plateOutlineNode", "plateLabelNode", "wireframe",
      "DXFGeometry",   "DXFPoint",         "baseGrid",       "cameraFocalPoint"};
  // The comparison is exact, case included, so "Wireframe" is not reserved.
  for (const auto reserved : kReserved) {
    if (name == reserved) return true;
  }
  return false;
}

std::shared_ptr<scene::Geometry> makeAssetGeometry(asset::Mesh& mesh,
                                                   const AssetGeometryStyle& style) {
  if (style.normals &&
      !mesh.vertexAttributeData(asset::vertexAttributeNormal, asset::VertexFormat::float3)) {
    asset::addNormals(mesh, style.creaseThreshold);
  }
  // Looked up only after addNormals, which may change the mesh, so that the pointer and the vertex
  // count describe its final state.
  const auto* positions =
      attributeIn(mesh, asset::vertexAttributePosition, asset::VertexFormat::float3);
  const std::size_t n = mesh.vertexCount();
  if (positions == nullptr || n == 0) return nullptr;

  std::vector<std::shared_ptr<const scene::GeometrySource>> sources{
      makeSource(*positions, scene::Semantic::vertex, n)};
  // With normals switched off in the style, even those the file brought are left out.
  if (const auto* normals = style.normals ? attributeIn(mesh, asset::vertexAttributeNormal,
                                                        asset::VertexFormat::float3)
                                          : nullptr) {
    sources.push_back(makeSource(*normals, scene::Semantic::normal, n));
  }
  if (style.texcoords) {
    if (const auto* uv =
            attributeIn(mesh, asset::vertexAttributeTexcoord, asset::VertexFormat::float2)) {
      sources.push_back(makeSource(*uv, scene::Semantic::texcoord, n));
    }
  }

  std::vector<std::shared_ptr<scene::GeometryElement>> elements;
  for (const auto& submesh : mesh.submeshes()) {
    // Undrawable submeshes are skipped, so elements can be fewer than submeshes; the materials
    // below are counted by elements.
    if (auto element = makeElement(submesh)) elements.push_back(std::move(element));
  }
  if (elements.empty()) return nullptr;

  auto geometry = scene::Geometry::make(std::move(sources), elements);
  // Bounds the importer already knows save a pass over the vertices; two opposite corners are
  // enough to rebuild the box.
  if (const auto& known = mesh.positionBounds()) {
    scene::BoundingBox box;
    box.include(scene::Vec3(known->min.x, known->min.y, known->min.z));
    box.include(scene::Vec3(known->max.x, known->max.y, known->max.z));
    geometry->setBoundingBox(box);
  } else {
    geometry->setBoundingBox(positionBounds(*positions, n));
  }
  // The loop makes a new material for each element, so one can be recoloured alone. In the other
  // branch the function is called once and every element is given that same result.
  if (style.materialPerElement) {
    for (std::size_t i = 0; i < elements.size(); ++i)
      geometry->materials.push_back(makeDefaultModelMaterial());
  } else {
    geometry->materials.assign(elements.size(), makeDefaultModelMaterial());
  }
  return geometry;
}

std::shared_ptr<scene::Node> makeAssetNode(asset::MeshObject& object,
                                           const AssetGeometryStyle& style) {
  auto node = scene::Node::make();
  // A file's own object names never take the names the scene view recolours by.
  if (!isReservedNodeName(object.name)) node->setName(object.name);
  if (object.transform) node->setTransform(*object.transform);
  if (object.mesh) {
    if (auto geometry = makeAssetGeometry(*object.mesh, style))
      node->setGeometry(std::move(geometry));
  }
  for (auto& child : object.children) {
    if (auto childNode = makeAssetNode(child, style)) node->addChildNode(std::move(childNode));
  }
  // Checked after the children are built, so empty subtrees collapse from the leaves up. An object
  // without geometry stays as long as a child does, because its transform still applies to that
  // child.
  if (!node->geometry() && node->childNodes().empty()) return nullptr;
  return node;
}

std::pair<std::shared_ptr<scene::Scene>, std::shared_ptr<scene::Node>> makeAssetScene(
    asset::MeshAsset& asset, const AssetGeometryStyle& style) {
  if (asset.objects.empty()) throw SceneError(SceneError::Case::noRenderableGeometry);
  auto scene = scene::Scene::make();
  auto model = scene::Node::make();
  for (auto& object : asset.objects) {
    if (auto node = makeAssetNode(object, style)) model->addChildNode(std::move(node));
  }
  // Comes before normalizeNode, so that a model with nothing to draw is never measured or scaled.
  if (!containsRenderableGeometry(*model)) throw SceneError(SceneError::Case::noRenderableGeometry);
  normalizeNode(*model);
  // The model is copied into the scene, not moved, because the same node is also returned to the
  // caller.
  scene->rootNode()->addChildNode(model);
  addDefaultLights(*scene);
  return {std::move(scene), std::move(model)};
}

}  // namespace vf::detail
