/*
 * Builds the asset readers' error and renders its kind as text, which the debug name combines with
 * the file's name.
 */
#include "platform/asset/asset_error.h"

#include <utility>

namespace vf::asset {

AssetError::AssetError(Kind kind, std::filesystem::path path, std::string message)
    : kind_(kind), path_(std::move(path)), message_(std::move(message)) {}

std::string AssetError::debugName() const {
  // Only the last path component is printed, so directories stay out.
  return std::string("AssetError.") + toString(kind_) + "(\"" + path_.filename().string() + "\")";
}

const char* toString(AssetError::Kind kind) {
  switch (kind) {
    case AssetError::Kind::unreadableFile:
      return "unreadableFile";
    case AssetError::Kind::fileTooLarge:
      return "fileTooLarge";
    case AssetError::Kind::unsupportedFileType:
      return "unsupportedFileType";
  }
  // Reached only by a value outside the enumerators.
  return "unknown";
}

}  // namespace vf::asset
