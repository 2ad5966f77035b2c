/*
 * Maps a URL's extension to a model descriptor by lower-casing it and walking a fixed table. The
 * descriptor function runs on a match, so a lookup builds no descriptor but the one it returns.
 */
#include "core/registry/model_file_types.h"

#include <string>

#include "core/meshes/dxf_model_file_type.h"
#include "core/meshes/ply/asc_model_file_type.h"
#include "core/meshes/ply/ply_model_file_type.h"
#include "core/threemf/threemf_model_file_type.h"
#include "core/xcs/xcs_model_file_type.h"
#include "core/xs/xs_model_file_type.h"

namespace vf {
namespace {

// Changes ASCII letters and leaves other bytes alone, so the result does not depend on the locale:
// "STL" becomes "stl".
std::string lowercased(std::string text) {
  for (auto& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::optional<ModelCapabilities> modelFileType(const Url& url) {
  struct Entry {
    std::string_view extension;
    ModelCapabilities (*descriptor)();
  };
  static constexpr Entry kTypes[] = {
      {"3mf", ThreeMFModelFileType}, {"stl", STLModelFileType}, {"obj", OBJModelFileType},
      {"dxf", DXFModelFileType},     {"asc", ASCModelFileType}, {"ply", PLYModelFileType},
      {"xcs", XCSModelFileType},     {"xs", XSModelFileType},
  };
  const auto extension = lowercased(std::string(url.pathExtension()));
  for (const auto& entry : kTypes) {
    // The comparison covers the whole extension, so an empty one matches no entry and falls
    // through to none.
    if (extension == entry.extension) return entry.descriptor();
  }
  return std::nullopt;
}

}  // namespace vf
