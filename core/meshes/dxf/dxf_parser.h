#pragma once
// Reads ASCII DXF drawings: the group code/value pairs, the $INSUNITS header variable, the
// LTYPE table and the entities LINE, CIRCLE, ARC, LWPOLYLINE, POLYLINE (with VERTEX and
// SEQEND), POINT, SPLINE, TEXT and MTEXT of the ENTITIES section. Everything else is read
// past. Stateless; any thread may call it.

#include <cstdint>
#include <string_view>

#include "core/meshes/dxf/dxf_document.h"
#include "core/meshes/dxf/dxf_parse_error.h"
#include "platform/url/url.h"

namespace vf {

struct DXFParser {
  // Files larger than this are refused with the file-reading error "too large".
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

  // Reads the whole file. Throws io::FileReadError (SceneError::notLocalFileURL for a URL
  // that names no local file), DXFParseError::unsupportedBinaryDXF for a file that starts
  // with the binary sentinel, or what parse(text) throws. Bytes that are not UTF-8 are read
  // as Latin-1; a leading byte-order mark is skipped.
  DXFDocument parse(const Url& url) const;

  // The drawing in UTF-8 text. Throws DXFParseError::malformedCodePair when any code line is
  // not a decimal integer; no partial document is returned.
  DXFDocument parse(std::string_view text) const;
};

}  // namespace vf
