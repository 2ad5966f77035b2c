#pragma once
// A second reading of DXF text for differential tests: the group list first, then the line
// types, the units and the entities as three index-based passes over it.

#include <string>

#include "core/meshes/dxf/dxf_document.h"

namespace vf::testing {

// Throws what the parser throws for malformed text.
DXFDocument parseByReference(std::string text);

// Every field of a document as text, for comparing two documents.
std::string describe(const DXFDocument& document);

}  // namespace vf::testing
