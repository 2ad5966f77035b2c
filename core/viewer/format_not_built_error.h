#pragma once
// The failure of a format whose reader this build does not contain: the file type is known
// (so the window can name it), but opening it answers this error instead of a scene.

#include <string>

#include "platform/base/error.h"

namespace vf {

class FormatNotBuiltError : public Error {
 public:
  explicit FormatNotBuiltError(std::string displayName) : displayName_(std::move(displayName)) {}

  // "Opening 3MF files is not supported in this build."
  std::optional<std::string> errorDescription() const override {
    return "Opening " + displayName_ + " files is not supported in this build.";
  }
  std::string debugName() const override { return "FormatNotBuiltError(\"" + displayName_ + "\")"; }
  const std::string& displayName() const { return displayName_; }

 private:
  std::string displayName_;
};

}  // namespace vf
