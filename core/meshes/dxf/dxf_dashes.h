#pragma once
// Dashed line types: the dash pattern of a line-type name and the cutting of a path into
// dashes. The pattern's lengths are used cyclically, drawn and blank in turn, and the dash
// state runs on across the pieces of one path.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/meshes/dxf/dxf_document.h"

namespace vf {

using DXFDashSegment = std::pair<DXFPoint3D, DXFPoint3D>;

// No walk over one path takes more steps than this (one step per pattern element or piece
// end) by default; a walk that would is cut short there.
inline constexpr std::size_t kMaxDashSteps = std::size_t{1} << 22;

// The positive lengths of the line type's pattern (signs and dots dropped); nothing for solid
// names ("BYLAYER", "BYBLOCK", "CONTINUOUS", ""), and [0.5, 0.25] for an unknown name that
// contains "DASH".
std::optional<std::vector<double>> dashPattern(std::string_view lineTypeName,
                                               const std::map<std::string, DXFLineType>& lineTypes);

// The drawn pieces of the path cut by the pattern; nothing for fewer than 2 points or an
// empty pattern. Pieces of 1e-9 or less are skipped.
std::vector<DXFDashSegment> dashSegments(std::span<const DXFPoint3D> points, bool closed,
                                         std::span<const double> pattern,
                                         std::size_t maxSteps = kMaxDashSteps);

// The length of the path's pieces (the closing one included when closed), as dashSegments
// walks them.
double dashedPathLength(std::span<const DXFPoint3D> points, bool closed);

}  // namespace vf
