#pragma once
// The one error a 3MF model load throws: what went wrong, and where (part and line) when the
// fault lies in a model part.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace vf::threemf {

class ModelError : public Error {
 public:
  enum class Kind {
    notAPackage,     // the bytes are no ZIP archive
    unreadablePart,  // a part is missing, damaged, or larger than allowed
    malformedXML,    // a model part is not well-formed XML
    invalidModel,    // the model breaks a rule of the format (bad number, unknown object, …)
    componentTree,   // a component cycle, too deep a nesting, or too many references
    tooLarge,        // the model exceeds what the reader or the viewer accepts
  };

  // `part` is the part name ("/3D/3dmodel.model"), empty when the fault is not in one part;
  // `line` is the 1-based line of the part, 0 when unknown.
  ModelError(Kind kind, std::string part, std::uint64_t line, std::string detail);
  ModelError(Kind kind, std::string detail) : ModelError(kind, {}, 0, std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& part() const { return part_; }
  std::uint64_t line() const { return line_; }
  const std::string& detail() const { return detail_; }

  // "Cannot read the 3MF model: /3D/3dmodel.model, line 12: …".
  std::optional<std::string> errorDescription() const override;
  std::string debugName() const override;

 private:
  Kind kind_;
  std::string part_;
  std::uint64_t line_;
  std::string detail_;
};

}  // namespace vf::threemf
