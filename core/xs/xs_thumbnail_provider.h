#pragma once
// Thumbnails of XS projects: the package's cover picture when it decodes, else the project's
// scene rendered offscreen from its own camera. Runs on the calling thread; each request opens
// and closes its own package. Logging: category "XSThumbnailProvider".

#include <string_view>

#include "core/viewer/model_colors.h"
#include "core/viewer/thumbnail_provider.h"
#include "core/xs/xs_package.h"
#include "platform/log/logger.h"

namespace vf {

class XSThumbnailProvider final : public ThumbnailProvider {
 public:
  static const log::Logger& logger();

  // The cover as decoded (the reply fits it), else a picture of max(1, canvas × scale) pixels
  // a side (at most what the renderer can allocate); none when offscreen rendering gives no
  // picture. Reads under the thumbnail caps of package and picture. Throws zip::ZipError for
  // a file that is no ZIP archive or a member that cannot be read,
  // XSReaderError.missingFile("project.json"), XSParseError.invalidJSON and what the scene
  // build throws.
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;

  // The same over an opened package, which it closes before returning or throwing.
  static std::optional<image::Image> renderedThumbnailImage(XSPackage& package,
                                                            std::string_view fileName,
                                                            const ModelColors& colors,
                                                            Size canvasSize, double scale);
};

}  // namespace vf
