#pragma once
// What the information panel shows about an ASC point cloud.

#include <cstdint>
#include <optional>

namespace vf {

struct ASCFileInfo {
  std::int64_t pointCount = 0;
  // Extents of the points along x, y and z; absent when there are no points.
  std::optional<double> boundsWidth;
  std::optional<double> boundsHeight;
  std::optional<double> boundsDepth;
  bool hasColor = false;    // the file's columns carry colours
  bool hasNormals = false;  // the file's columns carry normals

  friend bool operator==(const ASCFileInfo&, const ASCFileInfo&) = default;
};

}  // namespace vf
