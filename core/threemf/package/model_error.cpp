/*
 * Turns the fields of a model load error into a sentence for the user and a debug text that also
 * names the kind.
 */
#include "core/threemf/package/model_error.h"

#include <string_view>

namespace vf::threemf {
namespace {

std::string_view kindName(ModelError::Kind kind) {
  switch (kind) {
    case ModelError::Kind::notAPackage:
      return "notAPackage";
    case ModelError::Kind::unreadablePart:
      return "unreadablePart";
    case ModelError::Kind::malformedXML:
      return "malformedXML";
    case ModelError::Kind::invalidModel:
      return "invalidModel";
    case ModelError::Kind::componentTree:
      return "componentTree";
    case ModelError::Kind::tooLarge:
      return "tooLarge";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

}  // namespace

ModelError::ModelError(Kind kind, std::string part, std::uint64_t line, std::string detail)
    : kind_(kind), part_(std::move(part)), line_(line), detail_(std::move(detail)) {}

std::optional<std::string> ModelError::errorDescription() const {
  std::string text = "Cannot read the 3MF model: ";
  if (!part_.empty()) {
    text += part_;
    if (line_ > 0) text += ", line " + std::to_string(line_);
    text += ": ";
  }
  text += detail_;
  return text;
}

std::string ModelError::debugName() const {
  return "ThreeMFModelError." + std::string(kindName(kind_)) + "(\"" + detail_ + "\")";
}

}  // namespace vf::threemf
