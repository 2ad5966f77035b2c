#pragma once
// The viewer's own load failures, each with the message the user sees.

#include <string>

#include "platform/base/error.h"

namespace vf {

class SceneError : public Error {
 public:
  enum class Case {
    notLocalFileURL,
    unsupportedFileType,
    noRenderableGeometry,
    requiresDirectoryAccess
  };

  explicit SceneError(Case errorCase) : case_(errorCase) {}

  Case errorCase() const { return case_; }
  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override;  // "SceneError.notLocalFileURL", …

  friend bool operator==(const SceneError& a, const SceneError& b) { return a.case_ == b.case_; }

 private:
  Case case_;
};

}  // namespace vf
