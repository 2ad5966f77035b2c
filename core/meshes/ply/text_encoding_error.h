#pragma once
// A text file that is not valid UTF-8, for the readers that require it.

#include <filesystem>
#include <string>

#include "platform/base/error.h"

namespace vf {

class TextEncodingError : public Error {
 public:
  explicit TextEncodingError(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // "The file “NAME” couldn’t be opened using text encoding Unicode (UTF-8)."
  std::optional<std::string> errorDescription() const override {
    return "The file “" + path_.filename().string() +
           "” couldn’t be opened using text encoding Unicode (UTF-8).";
  }
  std::string debugName() const override {
    return "TextEncodingError.notUTF8(\"" + path_.string() + "\")";
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vf
