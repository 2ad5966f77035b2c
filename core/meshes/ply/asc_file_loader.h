#pragma once
// ASC files as the viewer opens them: read whole as UTF-8 text, parsed, built into a point
// cloud, with the capabilities of the ASC file type offering colour modes exactly when the
// file's columns carry colours.

#include <cstdint>
#include <filesystem>

#include "core/meshes/ply/asc_parser.h"
#include "core/viewer/model_file_loader.h"

namespace vf {

class ASCFileLoader final : public ModelFileLoader {
 public:
  // A file without a usable line loads as a scene of lights only. Throws the read error
  // (io::FileReadError) or TextEncodingError for a file that is not UTF-8. The colour set is
  // unused.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

// The largest ASC file the viewer opens.
inline constexpr std::uint64_t kMaximumASCFileBytes = std::uint64_t{4} << 30;

// The points of an ASC file. Throws the read error or TextEncodingError.
ASCParseResult readASCFile(const std::filesystem::path& path);

// The panel record of a parse result.
ASCFileInfo makeASCFileInfo(const ASCParseResult& parsed);

}  // namespace vf
