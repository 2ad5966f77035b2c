#pragma once
// The failures of reading a PLY header, each with the message the user sees.

#include <string>

#include "platform/base/error.h"

namespace vf {

class PLYParseError : public Error {
 public:
  enum class Case { unsupportedFormat, invalidHeader, noVertices };

  // The format word of the header, e.g. "binary_big_endian".
  static PLYParseError unsupportedFormat(std::string formatWord) {
    return PLYParseError(Case::unsupportedFormat, std::move(formatWord));
  }
  static PLYParseError invalidHeader() { return PLYParseError(Case::invalidHeader, {}); }
  static PLYParseError noVertices() { return PLYParseError(Case::noVertices, {}); }

  Case errorCase() const { return case_; }
  // The word of unsupportedFormat; empty for the other cases.
  const std::string& formatWord() const { return formatWord_; }

  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override;  // "PLYParseError.unsupportedFormat(\"…\")", …

  friend bool operator==(const PLYParseError& a, const PLYParseError& b) {
    return a.case_ == b.case_ && a.formatWord_ == b.formatWord_;
  }

 private:
  PLYParseError(Case errorCase, std::string formatWord)
      : case_(errorCase), formatWord_(std::move(formatWord)) {}

  Case case_;
  std::string formatWord_;
};

}  // namespace vf
