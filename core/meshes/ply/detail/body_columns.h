#pragma once
// What both PLY body readers share: the bounds rule and the columns a body is built into.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/meshes/ply/ply_parser.h"

namespace vf::meshes::detail {

// Positions with a non-finite coordinate never take part.
struct Bounds {
  scene::Vec3 min{std::numeric_limits<float>::infinity()};
  scene::Vec3 max{-std::numeric_limits<float>::infinity()};

  void include(float x, float y, float z) {
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) return;
    min = {std::min(min.x, x), std::min(min.y, y), std::min(min.z, z)};
    max = {std::max(max.x, x), std::max(max.y, y), std::max(max.z, z)};
  }
  void include(const Bounds& other) {
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
  }
};

// max - min as the panels show it: subtracted in 32-bit floats, or in doubles where the float
// difference of two finite coordinates overflows.
inline double extent(float min, float max) {
  const float difference = max - min;
  return std::isfinite(difference) ? difference : static_cast<double>(max) - min;
}

inline constexpr std::uint8_t kHasNormal = 1;
inline constexpr std::uint8_t kHasColor = 2;

// Vertices appended one at a time (the text bodies), into storage reserved from a hint that
// the caller bounds by the bytes present.
class BodyAppender {
 public:
  BodyAppender(bool mayHaveNormals, bool mayHaveColors, std::int64_t capacityHint);

  void append(const PLYVertex& vertex);
  std::int64_t count() const { return count_; }

  // The body, with the columns no vertex filled dropped.
  PLYParser::ParsedBody finish(std::vector<std::int32_t> faceIndices);

 private:
  std::shared_ptr<scene::ByteBuffer> positions_;
  std::shared_ptr<scene::ByteBuffer> normals_;
  std::shared_ptr<scene::ByteBuffer> colors_;
  std::vector<std::uint8_t> flags_;
  Bounds bounds_;
  std::int64_t count_ = 0;
  std::int64_t withNormal_ = 0;
  std::int64_t withColor_ = 0;
};

// The body from filled columns (normals and colours null when the body has none).
PLYParser::ParsedBody makeBody(std::int64_t vertexCount,
                               std::shared_ptr<scene::ByteBuffer> positions,
                               std::shared_ptr<scene::ByteBuffer> normals,
                               std::shared_ptr<scene::ByteBuffer> colors, const Bounds& bounds,
                               std::vector<std::int32_t> faceIndices);

// Appends the fan (i0, i1, i2), (i0, i2, i3), … of a polygon of at least three indices.
inline void appendFan(std::vector<std::int32_t>& out, const std::int32_t* indices,
                      std::size_t count) {
  for (std::size_t j = 1; j + 1 < count; ++j) {
    out.push_back(indices[0]);
    out.push_back(indices[j]);
    out.push_back(indices[j + 1]);
  }
}

}  // namespace vf::meshes::detail
