/*
 * Renders a project's thumbnail in one pass: read the file within its size cap, decode it, build
 * the viewer's scene and snapshot that scene from its first camera. Read and parse failures are
 * logged and rethrown, while a project without canvases gives no picture and no exception. Nothing
 * is kept between calls except the shared logger.
 */
#include "core/xcs/xcs_thumbnail_provider.h"

#include <string>

#include "core/viewer/model_colors.h"
#include "core/xcs/document_record.h"
#include "core/xcs/xcs_scene.h"
#include "platform/io/read_file.h"
#include "platform/log/logger.h"

namespace vf {
namespace {

const log::Logger& logger() {
  // Built on the first call and reused afterwards.
  static const log::Logger instance("com.tallowbrook.vistaform", "XCSThumbnailProvider");
  return instance;
}

std::string describe(const Error& error) {
  return error.errorDescription().value_or(error.debugName());
}

}  // namespace

std::optional<image::Image> XCSThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  logger().debug("renderedThumbnailImage called for " + from.lastPathComponent());
  std::vector<std::byte> bytes;
  try {
    bytes = io::readRegularFile(from.path(), kMaxXCSFileBytes);
  } catch (const io::FileReadError& error) {
    logger().error("Failed to read file: " + describe(error));
    // A bare throw passes on the same exception object, so callers still see its concrete type.
    throw;
  }
  xcs::DocumentDTO document;
  try {
    document = decodeXCSDocument(bytes);
  } catch (const XCSParseError& error) {
    logger().error("Failed to parse XCS: " + describe(error));
    throw;
  }
  bytes = {};
  if (document.canvas.empty()) {
    logger().error("Document has no canvases — returning nil");
    return std::nullopt;
  }
  const auto scene = makeScene(document, modelColors(from));
  // A plain pointer, null without a camera; the scene must stay alive until the snapshot below is
  // done.
  const scene::Node* pointOfView = firstCameraChild(*scene);
  logger().debug(std::string("Camera found: ") + (pointOfView ? "true" : "false") +
                 ", canvas count: " + std::to_string(document.canvas.size()));
  auto picture = snapshotThumbnail(*scene, pointOfView, canvasSize, scale, "XCSThumbnailProvider");
  logger().debug(std::string("Snapshot complete — cgImage is ") + (picture ? "non-nil" : "NIL"));
  return picture;
}

}  // namespace vf
