/*
 * Builds a scene from a mesh file and reports how many vertices and triangles it holds. The loader
 * gets its scene from makeSTLScene with the default viewer use, then walks the finished node tree
 * with countGeometry to fill the record. The tree walks and the material factory keep no state, so
 * other loaders can call them too.
 */
#include "core/viewer/stl_file_loader.h"

#include "core/viewer/detail/asset_scene.h"
#include "core/viewer/detail/mesh_file.h"

namespace vf {

SceneLoadResult STLFileLoader::loadSceneNow(const Url& from, ColorMode, const ModelColors&) const {
  auto [scene, model] = makeSTLScene(from);
  // Both counters have to start at zero, because countGeometry adds to them and does not reset
  // them.
  std::int64_t vertices = 0;
  std::int64_t triangles = 0;
  countGeometry(*scene->rootNode(), vertices, triangles);
  return {scene, std::make_shared<SceneColorController>(),
          ModelFileInfo::stl(STLFileInfo{triangles, vertices}), std::nullopt};
}

std::pair<std::shared_ptr<scene::Scene>, std::shared_ptr<scene::Node>> makeSTLScene(
    const Url& from, STLSceneUse use) {
  const auto format = detail::meshFileFormat(from);
  // An OBJ file's own normals may be smooth: those are kept. An STL thumbnail shades its
  // facets from screen-space derivatives, so its file is read without normals.
  const bool normals = use == STLSceneUse::viewer || format != detail::MeshFileFormat::stl;
  // The same `normals` flag steers the reading here and the scene building below, so the two steps
  // agree on whether normals are wanted.
  auto asset = detail::readMeshFile(from, format,
                                    normals ? asset::STLNormals::facet : asset::STLNormals::none);
  return detail::makeAssetScene(
      asset,
      {.creaseThreshold = 0, .texcoords = false, .materialPerElement = false, .normals = normals});
}

// Searches depth first and stops at the first hit. Only the presence of a vertex source is tested,
// not whether it holds vertices.
bool containsRenderableGeometry(const scene::Node& node) {
  if (const auto& geometry = node.geometry();
      geometry && geometry->source(scene::Semantic::vertex)) {
    return true;
  }
  for (const auto& child : node.childNodes()) {
    if (containsRenderableGeometry(*child)) return true;
  }
  return false;
}

// Counts by node, so a geometry shared by two nodes counts twice. Line or point elements add no
// triangles, though their geometry's vertices still count.
void countGeometry(const scene::Node& node, std::int64_t& vertexCount,
                   std::int64_t& triangleCount) {
  if (const auto& geometry = node.geometry()) {
    if (const auto vertices = geometry->source(scene::Semantic::vertex)) {
      vertexCount += vertices->vectorCount();
      for (const auto& element : geometry->elements()) {
        if (element->primitiveType() == scene::PrimitiveType::triangles) {
          triangleCount += element->primitiveCount();
        }
      }
    }
  }
  // Runs even when this node has no geometry, so meshes below plain grouping nodes are counted.
  for (const auto& child : node.childNodes())
    countGeometry(*child, vertexCount, triangleCount);
}

// Each call makes a separate material, so changing one later does not alter another's look.
std::shared_ptr<scene::Material> makeDefaultModelMaterial() {
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::blinn;
  material->diffuse.contents = Color::rgb(0.76, 0.81, 0.88);
  material->specular.contents = Color::rgb(0.2, 0.24, 0.3);
  material->isDoubleSided = true;
  material->shininess = 0.18;
  return material;
}

}  // namespace vf
