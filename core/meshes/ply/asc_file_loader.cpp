/*
 * Takes an ASC file from its path to a finished scene. The file is read whole, its encoding is
 * checked and its text parsed; the one parse result then feeds the point cloud, the info record
 * and the capabilities. No state is kept between loads.
 */
#include "core/meshes/ply/asc_file_loader.h"

#include <string_view>
#include <vector>

#include "core/meshes/ply/asc_model_file_type.h"
#include "core/meshes/ply/asc_point_cloud_node.h"
#include "core/meshes/ply/detail/body_columns.h"
#include "core/meshes/ply/detail/text_scan.h"
#include "core/meshes/ply/text_encoding_error.h"
#include "platform/io/read_file.h"

namespace vf {

ASCParseResult readASCFile(const std::filesystem::path& path) {
  const std::vector<std::byte> file = io::readRegularFile(path, kMaximumASCFileBytes);
  // The view borrows the bytes of `file`, which must outlive the parse; the result holds plain
  // numbers and no views.
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  // The check has to happen here, because parseASCPoints accepts Latin-1 text without complaint.
  if (meshes::detail::classifyText(text) == meshes::detail::TextEncoding::latin1) {
    throw TextEncodingError(path);
  }
  return parseASCPoints(text);
}

ASCFileInfo makeASCFileInfo(const ASCParseResult& parsed) {
  ASCFileInfo info;
  info.pointCount = static_cast<std::int64_t>(parsed.points.size());
  // Without points there is no box to measure, so the sizes keep their initial values.
  if (!parsed.points.empty()) {
    info.boundsWidth = meshes::detail::extent(parsed.minCorner.x, parsed.maxCorner.x);
    info.boundsHeight = meshes::detail::extent(parsed.minCorner.y, parsed.maxCorner.y);
    info.boundsDepth = meshes::detail::extent(parsed.minCorner.z, parsed.maxCorner.z);
  }
  info.hasColor = parsed.hasColor;
  info.hasNormals = parsed.hasNormals;
  return info;
}

SceneLoadResult ASCFileLoader::loadSceneNow(const Url& from, ColorMode colorMode,
                                            const ModelColors&) const {
  const auto parsed = readASCFile(from.path());
  auto built = makeASCScene(parsed, colorMode);
  std::vector<SceneColorEntry> entries;
  // An empty cloud has no colour entry; the controller is then created with an empty list.
  if (built.colorEntry) entries.push_back(std::move(*built.colorEntry));
  return {std::move(built.scene), std::make_shared<SceneColorController>(std::move(entries)),
          ModelFileInfo::asc(makeASCFileInfo(parsed)),
          ModelCapabilities::copying(ASCModelFileType(), parsed.hasColor)};
}

}  // namespace vf
