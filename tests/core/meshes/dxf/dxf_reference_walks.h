#pragma once
// A second reading of DXF text for differential tests: the group list first, then the line
// types, the units and the entities as three index-based passes over it.

#include <string>
#include <vector>

#include "core/meshes/dxf/dxf_document.h"

namespace vf::testing {

struct ReferenceReading {
  DXFDocument document;
  // By entity: a vertex polyline without flags, whose closure the parser infers from its shape.
  // The walks leave that rule to the closure tests of their own and report no closure for it.
  std::vector<bool> closureInferred;
};

// Throws what the parser throws for malformed text.
ReferenceReading parseByReference(std::string text);

// Every field of a document as text, for comparing two documents; the polylines marked in
// `closureInferred` (by entity index) without their closure.
std::string describe(const DXFDocument& document, const std::vector<bool>& closureInferred = {});

}  // namespace vf::testing
