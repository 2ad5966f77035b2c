#pragma once
// Reads XS files: opens the package once, read-only, decodes the project and the device
// document, has the scene built, gathers the file information and picks the 2D or the 3D file
// type (the 3D one only for a scene drawn from a 3D canvas). The package is closed before a load
// returns, whatever its outcome. Logging: category "XSFileLoader".

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/viewer/file_info/xs_file_info.h"
#include "core/viewer/model_file_loader.h"
#include "core/xs/xs_documents.h"
#include "core/xs/xs_package.h"
#include "platform/log/logger.h"

namespace vf {

class XSFileLoader final : public ModelFileLoader {
 public:
  static const log::Logger& logger();

  // The names shown for the layer colours of xTool's palette, keyed by "#rrggbb" in lower case:
  // "#000000" Black, "#2366ff" Blue, "#00c715" Green, "#a958ff" Purple, "#00befe" Cyan,
  // "#e1c000" Yellow, "#fe0002" Red, "#ff7f56" Orange, "#ffffff" White.
  static const std::map<std::string, std::string, std::less<>>& layerColorNames();

  // Throws zip::ZipError for a file that is no readable ZIP archive or a member that cannot be
  // read, XSReaderError.missingFile("project.json"), XSParseError.invalidJSON for a project
  // document that does not decode, and what the scene build throws. The colour mode is
  // ignored: the colour controller has no entries.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;

  // The load over an opened package, which it closes before returning or throwing.
  // `fileName` names the file in log lines.
  static SceneLoadResult loadPackage(XSPackage& package, std::string_view fileName,
                                     const ModelColors& colors);

  struct FileInfoSummary {
    bool is3D = false;
    std::vector<XCSLayerInfo> layers;
  };
  // Reads the canvases and chunks anew, leaving out (silently) what is absent, unreadable or
  // undecodable. 3D: a canvas of type "3d", or any 3D element (damaged ones included). Layers:
  // one row per non-empty layer tag of the flat elements, counted over all canvases, named by
  // the canvas's layer table (braces removed, palette colours by their names) or by the tag.
  static FileInfoSummary makeFileInfoSummary(const XSProjectDTO& project, XSPackage& archive);
};

}  // namespace vf
