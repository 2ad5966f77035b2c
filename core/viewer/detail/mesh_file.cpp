/*
 * Reads an STL or OBJ file into a mesh asset and logs the importer's warnings under the file's
 * name.
 */
#include "core/viewer/detail/mesh_file.h"

#include <string>

#include "core/viewer/scene_error.h"
#include "platform/asset/asset_file.h"
#include "platform/log/logger.h"
#include "platform/text/unicode.h"

namespace vf::detail {
MeshFileFormat meshFileFormat(const Url& url) {
  // Case is ignored, so "Part.OBJ" is read as OBJ; any other extension, or none, means STL.
  return text::toLowerASCII(url.pathExtension()) == "obj" ? MeshFileFormat::obj
                                                          : MeshFileFormat::stl;
}

asset::MeshAsset readMeshFile(const Url& url, MeshFileFormat format, asset::STLNormals stlNormals) {
  if (!url.isFileURL()) throw SceneError(SceneError::Case::notLocalFileURL);
  // The normals choice reaches only the STL reader; for OBJ it has no effect.
  auto asset = format == MeshFileFormat::stl
                   ? asset::readSTLFile(url.path(), asset::maximumAssetFileBytes, stlNormals)
                   : asset::readOBJFile(url.path());
  if (!asset.warnings.empty()) {
    const log::Logger logger("com.tallowbrook.vistaform", "meshes");
    for (const auto& warning : asset.warnings)
      logger.notice(url.lastPathComponent() + ": " + warning);
  }
  return asset;
}

}  // namespace vf::detail
