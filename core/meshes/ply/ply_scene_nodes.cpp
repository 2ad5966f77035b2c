/*
 * Builds scene nodes from a parsed body, as points or as triangles. Both builders wrap the body's
 * columns as geometry sources, make a plain geometry and, if colours exist, a coloured one, then
 * let withGeometries pick which the node shows first. makePLYScene chooses the builder and places
 * the node in a lit scene.
 */
#include "core/meshes/ply/ply_scene_nodes.h"

#include "core/viewer/scene_error.h"
#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {
namespace {

using scene::Geometry;
using scene::GeometryElement;
using scene::GeometrySource;

// Describes packed 32-bit floats: 4 bytes per component, no offset, and a stride of 12 bytes for
// three components or 16 for four.
std::shared_ptr<const GeometrySource> floatSource(std::shared_ptr<const scene::ByteBuffer> data,
                                                  scene::Semantic semantic, std::int64_t count,
                                                  int components) {
  return std::make_shared<const GeometrySource>(std::move(data), semantic, count, true, components,
                                                4, 0, components * 4);
}

// The columns of the body as sources: positions, normals when present, colours when present.
struct BodySources {
  // Normals and colours stay null when the body lacks them, and the builders test colors to decide
  // whether a second geometry is made.
  std::shared_ptr<const GeometrySource> positions;
  std::shared_ptr<const GeometrySource> normals;
  std::shared_ptr<const GeometrySource> colors;

  explicit BodySources(const PLYParser::ParsedBody& body) {
    const std::int64_t n = body.vertexCount;
    positions = floatSource(body.positions, scene::Semantic::vertex, n, 3);
    if (body.hasNormals) normals = floatSource(body.normals, scene::Semantic::normal, n, 3);
    if (body.hasColor) colors = floatSource(body.colors, scene::Semantic::color, n, 4);
  }

  std::vector<std::shared_ptr<const GeometrySource>> objectColor() const {
    if (normals) return {positions, normals};
    return {positions};
  }
  // Call only when colors is set, because it is appended without a test.
  std::vector<std::shared_ptr<const GeometrySource>> fullColor() const {
    auto sources = objectColor();
    sources.push_back(colors);
    return sources;
  }
};

// The sources and element may be shared with another geometry, but each geometry gets its own
// material, which is what lets the two colour modes look different.
std::shared_ptr<Geometry> makeGeometry(std::vector<std::shared_ptr<const GeometrySource>> sources,
                                       const std::shared_ptr<GeometryElement>& element,
                                       std::shared_ptr<scene::Material> material,
                                       const PLYParser::ParsedBody& body) {
  auto geometry = Geometry::make(std::move(sources), {element});
  geometry->materials = {std::move(material)};
  // The reader's bounds follow the same rule as the geometry's own (finite positions only),
  // so a second pass over every vertex is not needed.
  scene::BoundingBox box;
  // Without a finite position the default box is set, so the infinite starting bounds never reach
  // the geometry.
  if (body.hasBounds()) box = {body.boundsMin, body.boundsMax, true};
  geometry->setBoundingBox(box);
  return geometry;
}

std::shared_ptr<scene::Material> pointMaterial(scene::LightingModel model, const Color& diffuse) {
  auto material = scene::Material::make();
  material->lightingModel = model;
  material->diffuse.contents = diffuse;
  return material;
}

PLYNode withGeometries(std::shared_ptr<Geometry> objectColor, std::shared_ptr<Geometry> fullColor,
                       bool startInFullColor) {
  PLYNode result;
  // With a single geometry there is nothing to switch between, so no colour entry is made.
  if (!fullColor) {
    result.node = scene::Node::make(std::move(objectColor));
    return result;
  }
  // The chosen pointer is copied here because the next line moves both geometries into the entry.
  // In the opposite order the node would be made from null.
  result.node = scene::Node::make(startInFullColor ? fullColor : objectColor);
  result.colorEntry = SceneColorEntry{result.node, std::move(objectColor), std::move(fullColor)};
  return result;
}

}  // namespace

PLYNode makePointCloudNode(const PLYParser::ParsedBody& body, bool fullColor) {
  const BodySources sources(body);
  auto points = GeometryElement::sequentialPoints(body.vertexCount);
  // These settings sit on the element that both geometries share, so switching colour mode leaves
  // the point size unchanged. Equal minimum and maximum radii hold the size on screen constant at
  // any distance.
  points->pointSize = 1;
  points->minimumPointScreenSpaceRadius = 1;
  points->maximumPointScreenSpaceRadius = 1;
  // Phong shading needs normals; without them the points are drawn in their plain colour.
  const auto model = body.hasNormals ? scene::LightingModel::phong : scene::LightingModel::constant;
  auto plain = makeGeometry(sources.objectColor(), points,
                            pointMaterial(model, Color::grey(2.0 / 3.0)), body);
  if (!sources.colors) return withGeometries(std::move(plain), nullptr, false);
  auto colored =
      makeGeometry(sources.fullColor(), points, pointMaterial(model, Color::grey(1.0)), body);
  return withGeometries(std::move(plain), std::move(colored), fullColor);
}

PLYNode makeMeshNode(const PLYParser::ParsedBody& body) {
  // This return comes before the colour test, so even a coloured body gives no colour entry here.
  if (body.vertexCount == 0 || body.faceIndices.empty()) return {scene::Node::make(), std::nullopt};
  const BodySources sources(body);
  const auto* indexBytes = reinterpret_cast<const std::byte*>(body.faceIndices.data());
  // The body holds its indices in a plain vector, so they are copied into a buffer that the
  // element can own after the body is gone. The vertex columns need no copy because they are
  // already shared. Twelve indices make 48 bytes and 4 triangles of 4-byte indices.
  auto indices = std::make_shared<const scene::ByteBuffer>(
      indexBytes, indexBytes + body.faceIndices.size() * sizeof(std::int32_t));
  auto triangles =
      std::make_shared<GeometryElement>(std::move(indices), scene::PrimitiveType::triangles,
                                        static_cast<std::int64_t>(body.faceIndices.size() / 3), 4);
  auto plain = makeGeometry(sources.objectColor(), triangles, makeDefaultPLYMaterial(), body);
  if (!sources.colors) return withGeometries(std::move(plain), nullptr, false);
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::blinn;
  material->diffuse.contents = Color::grey(1.0);
  // Back faces are drawn too, so the winding order of the file's triangles does not hide any of
  // them.
  material->isDoubleSided = true;
  auto colored = makeGeometry(sources.fullColor(), triangles, std::move(material), body);
  return withGeometries(std::move(plain), std::move(colored), true);
}

std::shared_ptr<scene::Material> makeDefaultPLYMaterial() {
  return makeDefaultModelMaterial();
}

PLYScene makePLYScene(const PLYParser::ParsedBody& body, ColorMode colorMode) {
  if (body.vertexCount == 0) throw SceneError(SceneError::Case::noRenderableGeometry);
  PLYScene result{scene::Scene::make(), std::nullopt};
  // The colour mode reaches only the point cloud; a coloured mesh ignores it.
  auto model = body.faceIndices.empty()
                   ? makePointCloudNode(body, colorMode == ColorMode::fullColor)
                   : makeMeshNode(body);
  result.scene->rootNode()->addChildNode(model.node);
  normalizeNode(*model.node);
  addDefaultLights(*result.scene);
  // The entry points to the same node that now hangs under the root, so a geometry swapped through
  // it shows up in this scene.
  result.colorEntry = std::move(model.colorEntry);
  return result;
}

}  // namespace vf
