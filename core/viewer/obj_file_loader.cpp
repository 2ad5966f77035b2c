#include "core/viewer/obj_file_loader.h"

#include "core/viewer/detail/asset_scene.h"
#include "core/viewer/detail/mesh_file.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {
namespace {

// pi / 4 in single precision (3.1415925f / 4), compared with the dot product of face normals.
constexpr float kOBJCreaseThreshold = 0.78539813f;

}  // namespace

SceneLoadResult OBJFileLoader::loadSceneNow(const Url& from, ColorMode, const ModelColors&) const {
  // The file is read for its geometry alone: the reader opens no MTL library or texture the
  // file names, so nothing outside the file itself is ever read on its say-so.
  auto asset = detail::readMeshFile(from, detail::MeshFileFormat::obj);
  auto [scene, model] = detail::makeAssetScene(
      asset,
      {.creaseThreshold = kOBJCreaseThreshold, .texcoords = true, .materialPerElement = true});
  std::int64_t vertices = 0;
  std::int64_t triangles = 0;
  countGeometry(*scene->rootNode(), vertices, triangles);
  return {scene, std::make_shared<SceneColorController>(),
          ModelFileInfo::obj(STLFileInfo{triangles, vertices}), std::nullopt};
}

}  // namespace vf
