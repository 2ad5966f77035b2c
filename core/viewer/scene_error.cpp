/*
 * Maps each failure case to a fixed user message and to a fixed qualified name.
 */
#include "core/viewer/scene_error.h"

namespace vf {

std::optional<std::string> SceneError::errorDescription() const {
  switch (case_) {
    case Case::notLocalFileURL:
      return "Please provide a local file URL.";
    case Case::unsupportedFileType:
      return "This file type is not supported.";
    case Case::noRenderableGeometry:
      return "This file contains no renderable mesh geometry.";
    case Case::requiresDirectoryAccess:
      return "This file references external resources that require folder access.";
  }
  // Reached only by a value outside the enum, as each case returns above. With no default label,
  // compilers can warn when a new case is not handled.
  return std::nullopt;
}

std::string SceneError::debugName() const {
  switch (case_) {
    case Case::notLocalFileURL:
      return "SceneError.notLocalFileURL";
    case Case::unsupportedFileType:
      return "SceneError.unsupportedFileType";
    case Case::noRenderableGeometry:
      return "SceneError.noRenderableGeometry";
    case Case::requiresDirectoryAccess:
      return "SceneError.requiresDirectoryAccess";
  }
  // The bare class name likewise covers only values outside the enum.
  return "SceneError";
}

}  // namespace vf
