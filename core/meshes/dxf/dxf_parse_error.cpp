/*
 * Maps the stored failure case to its user message and to its debug name through two separate
 * switches, so a new case needs an entry in both.
 */
#include "core/meshes/dxf/dxf_parse_error.h"

namespace vf {

std::optional<std::string> DXFParseError::errorDescription() const {
  switch (case_) {
    case Case::unreadableFile:
      return "Could not read the DXF file.";
    case Case::unsupportedBinaryDXF:
      return "Binary DXF is not supported by this preview.";
    case Case::malformedCodePair:
      return "DXF file had malformed group code/value pairs.";
  }
  // Reached only if case_ holds none of the enumerators; the switch has no default label.
  return std::nullopt;
}

std::string DXFParseError::debugName() const {
  switch (case_) {
    case Case::unreadableFile:
      return "DXFParseError.unreadableFile";
    case Case::unsupportedBinaryDXF:
      return "DXFParseError.unsupportedBinaryDXF";
    case Case::malformedCodePair:
      return "DXFParseError.malformedCodePair";
  }
  return "DXFParseError";
}

}  // namespace vf
