#pragma once
// The error of the asset readers: a file that could not be read at all. Damaged content is not
// an error; the readers keep what is sound and say what they left out in MeshAsset::warnings.

#include <filesystem>
#include <string>

#include "platform/base/error.h"

namespace vf::asset {

class AssetError : public Error {
 public:
  enum class Kind {
    unreadableFile,       // missing, not permitted, not a regular file, or a failed read
    fileTooLarge,         // larger than the reader's cap
    unsupportedFileType,  // an extension no reader handles
  };

  AssetError(Kind kind, std::filesystem::path path, std::string message);

  Kind kind() const { return kind_; }
  const std::filesystem::path& path() const { return path_; }

  std::optional<std::string> errorDescription() const override { return message_; }
  // e.g. `AssetError.unreadableFile("cube.stl")`.
  std::string debugName() const override;

 private:
  Kind kind_;
  std::filesystem::path path_;
  std::string message_;
};

// The case name, e.g. "fileTooLarge".
const char* toString(AssetError::Kind kind);

}  // namespace vf::asset
