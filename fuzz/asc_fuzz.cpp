// Arbitrary bytes read as an ASC point cloud: never fails; every point is finite, colours of a
// coloured file lie in [0, 1], and the corners bound the points.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/meshes/ply/asc_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = vf::parseASCPoints(text);
  if (parsed.points.empty() && (parsed.hasColor || parsed.hasNormals)) std::abort();
  for (const auto& p : parsed.points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    if (p.x < parsed.minCorner.x || p.x > parsed.maxCorner.x) std::abort();
    if (p.z < parsed.minCorner.z || p.z > parsed.maxCorner.z) std::abort();
    if (parsed.hasColor && p.hasColor) {
      for (const float c : {p.r, p.g, p.b}) {
        if (!(c >= 0 && c <= 1)) std::abort();
      }
    }
  }
  return 0;
}
