#pragma once
// What the information panel shows about a DXF drawing: its entity count, its units and the
// extent of its bounds (both extents present or both absent).

#include <cstdint>
#include <optional>

#include "core/viewer/file_info/dxf_units.h"

namespace vf {

// A plain record, made memberwise in field order: DXFFileInfo{count, units, width, height}.
struct DXFFileInfo {
  std::int64_t entityCount = 0;
  std::optional<DXFUnits> units;
  std::optional<double> boundsWidth;   // max x - min x of the drawing's bounds
  std::optional<double> boundsHeight;  // max y - min y

  friend bool operator==(const DXFFileInfo&, const DXFFileInfo&) = default;
};

}  // namespace vf
