#pragma once
// The DXF reader's own failures, each with the message the user sees.

#include <functional>
#include <string>

#include "platform/base/error.h"

namespace vf {

class DXFParseError : public Error {
 public:
  enum class Case { unreadableFile, unsupportedBinaryDXF, malformedCodePair };

  explicit DXFParseError(Case errorCase) : case_(errorCase) {}

  Case errorCase() const { return case_; }
  // "Could not read the DXF file.", "Binary DXF is not supported by this preview.",
  // "DXF file had malformed group code/value pairs."
  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override;  // "DXFParseError.malformedCodePair", …

  friend bool operator==(const DXFParseError& a, const DXFParseError& b) {
    return a.case_ == b.case_;
  }

 private:
  Case case_;
};

}  // namespace vf

template <>
struct std::hash<vf::DXFParseError> {
  std::size_t operator()(const vf::DXFParseError& e) const noexcept {
    return std::hash<int>{}(static_cast<int>(e.errorCase()));
  }
};
