#pragma once
// What the information panel shows about a PLY file.

namespace vf {

struct PLYFileInfo {
  friend bool operator==(const PLYFileInfo&, const PLYFileInfo&) = default;
};

}  // namespace vf
