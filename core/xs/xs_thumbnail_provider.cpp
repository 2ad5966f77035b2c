/*
 * Answers a thumbnail request in two steps: it tries the package's cover and, only when that gives
 * no picture, reads the project and device documents, builds a scene and takes a snapshot of it.
 * The member overload opens the package under thumbnail limits and hands it to the static
 * overload, which does the work and closes it. Both steps read the same open package, so the cover
 * attempt must leave it usable for the second.
 */
#include "core/xs/xs_thumbnail_provider.h"

#include <string>

#include "core/xs/detail/xs_package_documents.h"
#include "core/xs/xs_reader.h"
#include "core/xs/xs_scene_builder.h"
#include "platform/image/decoder.h"

namespace vf {
namespace {

// The cover picture, or none when the package has none or it is no picture within the
// thumbnail's limits (a cover over the bitmap cap included). Read failures throw.
std::optional<image::Image> decodedCover(XSPackage& package) {
  const XSResourceRead read = package.readResource(xs_members::kCover, XSMemberKind::bitmap);
  // An outcome without bytes leads to the scene render, while an exception from the read passes
  // through the caller and ends the request with no fallback.
  if (read.outcome != XSResourceRead::Outcome::bytes) return std::nullopt;
  return image::decodeImage(read.bytes, image::DecodeLimits::thumbnail());
}

}  // namespace

const log::Logger& XSThumbnailProvider::logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "XSThumbnailProvider");
  return instance;
}

std::optional<image::Image> XSThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                        Size canvasSize,
                                                                        double scale) const {
  const std::string fileName = from.lastPathComponent();
  logger().debug("renderedThumbnailImage called for " + fileName);
  XSPackage package = XSPackage::open(from.path(), XSPackageLimits::thumbnail());
  return renderedThumbnailImage(package, fileName, modelColors(from), canvasSize, scale);
}

std::optional<image::Image> XSThumbnailProvider::renderedThumbnailImage(XSPackage& package,
                                                                        std::string_view fileName,
                                                                        const ModelColors& colors,
                                                                        Size canvasSize,
                                                                        double scale) {
  // Declared ahead of the cover, documents and scene so that it is destroyed after them: the
  // package stays open while they are in use and is closed on return and on throw alike.
  const detail::ClosingXSPackage closing(package);
  if (auto cover = decodedCover(package)) {
    logger().debug("Cover image decoded: " + std::to_string(cover->width) + "\u00D7" +
                   std::to_string(cover->height));
    // The cover keeps its own pixel size; canvasSize and scale matter only to the snapshot below.
    return cover;
  }
  logger().error("No cover image in " + std::string(fileName) +
                 " \u2014 falling back to scene render");

  const auto project = detail::readXSProjectDocument(package);
  if (!project) {
    const XSParseError error = XSParseError::invalidJSON();
    logger().error("Failed to parse project JSON: " + error.localizedDescription());
    throw error;
  }
  // The device lookup needs the parsed project, so the check above has to come first.
  const auto device = detail::readXSDeviceDocument(package, *project);
  const auto scene = XSSceneBuilder::makeScene(package, *project, device, colors,
                                               image::DecodeLimits::thumbnail());
  // May be null; the snapshot is then asked for without a camera.
  const scene::Node* camera = firstCameraChild(*scene);
  logger().debug(std::string("Camera found: ") + (camera ? "true" : "false"));
  auto picture = snapshotThumbnail(*scene, camera, canvasSize, scale, "XSThumbnailProvider");
  logger().debug(std::string("Snapshot complete \u2014 cgImage is ") +
                 (picture ? "non-nil" : "NIL"));
  return picture;
}

}  // namespace vf
