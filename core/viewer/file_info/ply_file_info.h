#pragma once
// What the information panel shows about a PLY file.

#include <cstdint>
#include <optional>

namespace vf {

struct PLYFileInfo {
  std::int64_t pointCount = 0;  // vertices read
  std::int64_t faceCount = 0;   // triangles
  // Extents of the positions along x, y and z; absent when no position was usable.
  std::optional<double> boundsWidth;
  std::optional<double> boundsHeight;
  std::optional<double> boundsDepth;
  bool hasColor = false;    // at least one vertex has a colour
  bool hasNormals = false;  // at least one vertex has a normal

  bool isPointCloud() const { return faceCount == 0; }

  friend bool operator==(const PLYFileInfo&, const PLYFileInfo&) = default;
};

}  // namespace vf
