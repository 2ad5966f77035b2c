#pragma once
// PNG output: 8-bit RGBA with straight alpha, as libpng writes it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/image/image.h"

namespace vf::image {

// A picture that cannot be encoded (empty, or its pixel buffer does not match its size), or a
// file that cannot be written.
class ImageWriteError : public Error {
 public:
  explicit ImageWriteError(std::string message) : message_(std::move(message)) {}
  std::optional<std::string> errorDescription() const override { return message_; }
  std::string debugName() const override { return "ImageWriteError(" + message_ + ")"; }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The picture as PNG bytes; premultiplied pictures are converted to straight alpha first.
// Throws ImageWriteError.
std::vector<std::byte> encodePNG(const Image& image);

// Writes encodePNG(image) to path: into a new temporary file in the same folder, renamed over
// path once complete, so readers see either the old file or the whole new one. The file gets
// the usual permissions (0666 less the umask). Throws ImageWriteError.
void writePNG(const Image& image, const std::filesystem::path& path);

}  // namespace vf::image
