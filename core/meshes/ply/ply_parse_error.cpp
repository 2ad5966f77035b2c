/*
 * Words each header failure twice, as a message for the user and as a compact name that repeats
 * the case. Only the unsupported-format texts include the stored format word.
 */
#include "core/meshes/ply/ply_parse_error.h"

namespace vf {

std::optional<std::string> PLYParseError::errorDescription() const {
  switch (case_) {
    case Case::unsupportedFormat:
      return "Unsupported PLY format \"" + formatWord_ +
             "\". Only ASCII and binary little-endian are supported.";
    case Case::invalidHeader:
      return "The PLY file has an invalid or missing header.";
    case Case::noVertices:
      return "The PLY file contains no vertex data.";
  }
  // Reached only by a value outside the enum, since each named case returns above.
  return std::nullopt;
}

std::string PLYParseError::debugName() const {
  switch (case_) {
    case Case::unsupportedFormat:
      return "PLYParseError.unsupportedFormat(\"" + formatWord_ + "\")";
    case Case::invalidHeader:
      return "PLYParseError.invalidHeader";
    case Case::noVertices:
      return "PLYParseError.noVertices";
  }
  return "PLYParseError";
}

}  // namespace vf
