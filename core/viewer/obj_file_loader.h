#pragma once
// OBJ files: read for their geometry and texture coordinates and built like STL scenes, with
// normals generated at a crease threshold of pi/4 and a material of its own per element.
// The MTL libraries and textures a file names are never opened: every element shows the
// default model material.

#include <optional>

#include "core/viewer/model_file_loader.h"

namespace vf {

class OBJFileLoader final : public ModelFileLoader {
 public:
  explicit OBJFileLoader(std::optional<Url> directory = std::nullopt)
      : directoryURL(std::move(directory)) {}

  // A folder the user granted access to. This platform has no per-file access grants, so it
  // changes nothing about the load; it is kept so that callers can say which folder they mean.
  std::optional<Url> directoryURL;

  // The scene with a ModelFileInfo::obj record (an STLFileInfo) of its counts, an empty colour
  // controller and no capabilities. Throws SceneError::noRenderableGeometry, or the reader's
  // AssetError for an unreadable file.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
