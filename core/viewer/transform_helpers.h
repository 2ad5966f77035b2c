#pragma once
// Geometric helpers and records of the 3MF placement code: transforms from rows of numbers,
// identity tests, centroids, box corners and debug text of matrices.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace vf {

// Four rows of three numbers in 3MF order: rows 0-2 the linear part, row 3 the translation.
using TransformRows = std::array<std::array<double, 3>, 4>;

struct WeightedAnchor2D {
  glm::vec2 point{0.0f};
  float weight = 0;
};

enum class TransformSource { buildOnly, buildOnlyWithAssembleMetadata };
std::string_view toString(TransformSource source);
std::optional<TransformSource> transformSourceFromString(std::string_view text);

struct TransformDebugEntry {
  std::int64_t objectID;
  TransformSource source;
  glm::vec3 position;
  std::optional<TransformRows> itemTransform;
  std::optional<TransformRows> assembleTransform;
  glm::vec2 plateOffset;
  std::optional<std::int64_t> plateID;
  std::optional<glm::mat4> finalTransform;
};

glm::vec2 centroid(std::span<const glm::vec2> points);
bool isApproximatelyIdentity(const TransformRows& rows, double tolerance);
glm::mat4 makeTransformMatrix(const TransformRows& rows);
std::array<glm::vec3, 8> boundingBoxCorners(const glm::vec3& min, const glm::vec3& max);
std::string matrixRowsDebugString(const std::optional<TransformRows>& rows);
std::string matrixDebugString(const std::optional<glm::mat4>& matrix);

}  // namespace vf
