#pragma once
// What the information panel shows about an STL or OBJ file.

#include <cstdint>

namespace vf {

struct STLFileInfo {
  std::int64_t triangleCount = 0;
  std::int64_t vertexCount = 0;
  friend bool operator==(const STLFileInfo&, const STLFileInfo&) = default;
};

}  // namespace vf
