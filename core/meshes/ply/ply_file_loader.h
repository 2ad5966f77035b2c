#pragma once
// PLY files as the viewer opens them: the file read into memory once, its header and
// body parsed, the scene built, and the capabilities of the PLY file type with colour modes
// offered exactly when the vertices carry colours.

#include <cstdint>

#include "core/meshes/ply/ply_parser.h"
#include "core/viewer/model_file_loader.h"

namespace vf {

class PLYFileLoader final : public ModelFileLoader {
 public:
  // Throws the read error (io::FileReadError), PLYParseError, or
  // SceneError::noRenderableGeometry when no vertex could be read. The colour set is unused.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

// The largest PLY file the viewer opens.
inline constexpr std::uint64_t kMaximumPLYFileBytes = std::uint64_t{8} << 30;

// The panel record of a body: counts, extents (absent when no position was usable), flags.
PLYFileInfo makePLYFileInfo(const PLYParser::ParsedBody& body);

}  // namespace vf
