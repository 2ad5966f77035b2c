#pragma once
// Opens XCS laser projects for the viewer: reads and decodes the JSON document, builds its
// scene, describes it (machine, material, canvases, layers) and picks the flat or the 3D file
// type for it.

#include <cstddef>
#include <span>

#include "core/viewer/file_info/xcs_file_info.h"
#include "core/viewer/model_file_loader.h"
#include "core/xcs/document_record.h"

namespace vf {

class XCSFileLoader final : public ModelFileLoader {
 public:
  // The project's scene, an empty colour controller, its XCSFileInfo and the capabilities of
  // the file type that matches the scene: the 3D type when the scene is a 3D canvas's, the
  // flat type otherwise. Throws io::FileReadError for a file it cannot read (or one over the
  // decoder's size limit) and XCSParseError::invalidJSON for one that does not decode. The
  // colour mode is not used. Prints the "[XCS]" lines of the load.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;

  // The load of a project's bytes, read by the caller: the same result, lines and errors from
  // "[XCS] rawData" on (XCSParseError::invalidJSON; no read errors).
  static SceneLoadResult loadBytes(std::span<const std::byte> bytes, const ModelColors& colors);
};

// The material of the first device entry's own mode, when the entry names one.
std::optional<std::int64_t> xcsMaterialId(const xcs::DocumentDTO& document);

// True when a canvas says "3d" or holds a 3D text or 3D model.
bool isXCSProject3D(const xcs::DocumentDTO& document);

// One row per layer key over all canvases: the name without braces, the visibility of the
// last canvas with the key, the number of its 2D elements on the layer.
std::vector<XCSLayerInfo> xcsLayerRows(const xcs::DocumentDTO& document);

XCSFileInfo makeXCSFileInfo(const xcs::DocumentDTO& document);

}  // namespace vf
