/*
 * Holds the arithmetic and the debug text for 3MF placement: rows of numbers become a glm matrix,
 * are tested against the identity or are printed. No function keeps state, so they can be called
 * in any order. Both matrix printers write their numbers through appendFixed3(), which keeps their
 * output comparable.
 */
#include "core/viewer/transform_helpers.h"

#include <charconv>
#include <cmath>

namespace vf {
namespace {

// printf("%.3f") without the process locale: three decimals, correctly rounded, "-0.000" for
// negative zero and small negatives, "nan"/"inf" for the non-finite values.
void appendFixed3(std::string& out, double value) {
  // Has room for every double: the largest has 309 digits before the point, so with sign, point
  // and three decimals the text is at most 314 characters. That is why the error code is not
  // examined.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  out.append(buffer, result.ptr);
}

}  // namespace

std::string_view toString(TransformSource source) {
  return source == TransformSource::buildOnly ? "buildOnly" : "buildOnlyWithAssembleMetadata";
}

std::optional<TransformSource> transformSourceFromString(std::string_view text) {
  if (text == "buildOnly") return TransformSource::buildOnly;
  if (text == "buildOnlyWithAssembleMetadata")
    return TransformSource::buildOnlyWithAssembleMetadata;
  return std::nullopt;
}

glm::vec2 centroid(std::span<const glm::vec2> points) {
  // Without this an empty span would divide zero by zero and return NaN.
  if (points.empty()) return glm::vec2(0.0f);
  glm::vec2 sum(0.0f);
  for (const auto& p : points)
    sum += p;
  return sum / static_cast<float>(points.size());
}

// Tests the linear part alone; the translation in row 3 may be anything.
bool isApproximatelyIdentity(const TransformRows& rows, double tolerance) {
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      const double expected = i == j ? 1.0 : 0.0;
      // NaN fails this form of the test. The bound is strict, so a tolerance of 0 rejects even an
      // exact identity.
      if (!(std::fabs(rows[i][j] - expected) < tolerance)) return false;
    }
  }
  return true;
}

glm::mat4 makeTransformMatrix(const TransformRows& rows) {
  glm::mat4 m(1.0f);
  for (int k = 0; k < 4; ++k) {
    const auto& row = rows[static_cast<std::size_t>(k)];
    // m[k] is a column in glm, so each 3MF row becomes a column, the transpose that column vectors
    // need. Row 3 of {10, 20, 0} becomes m[3] = (10, 20, 0, 1), the translation.
    m[k] = glm::vec4(static_cast<float>(row[0]), static_cast<float>(row[1]),
                     static_cast<float>(row[2]), k == 3 ? 1.0f : 0.0f);
  }
  return m;
}

// The index encodes the corner: bit 0 picks max.x, bit 1 max.y and bit 2 max.z, so corner 5 is
// (max.x, min.y, max.z).
std::array<glm::vec3, 8> boundingBoxCorners(const glm::vec3& min, const glm::vec3& max) {
  return {glm::vec3(min.x, min.y, min.z), glm::vec3(max.x, min.y, min.z),
          glm::vec3(min.x, max.y, min.z), glm::vec3(max.x, max.y, min.z),
          glm::vec3(min.x, min.y, max.z), glm::vec3(max.x, min.y, max.z),
          glm::vec3(min.x, max.y, max.z), glm::vec3(max.x, max.y, max.z)};
}

std::string matrixRowsDebugString(const std::optional<TransformRows>& rows) {
  if (!rows) return "nil";
  std::string out = "[";
  // Stops after the linear part, so the translation row does not appear in the text.
  for (std::size_t i = 0; i < 3; ++i) {
    out += i == 0 ? "[" : ",[";
    for (std::size_t j = 0; j < 3; ++j) {
      if (j > 0) out += ',';
      appendFixed3(out, (*rows)[i][j]);
    }
    out += ']';
  }
  out += ']';
  return out;
}

std::string matrixDebugString(const std::optional<glm::mat4>& matrix) {
  if (!matrix) return "nil";
  std::string out = "[";
  for (int row = 0; row < 4; ++row) {
    out += row == 0 ? "[" : ",[";
    for (int column = 0; column < 4; ++column) {
      if (column > 0) out += ',';
      // glm takes the column first; swapping the indices prints mathematical rows, with a
      // translation as the last number of the first three.
      appendFixed3(out, static_cast<double>((*matrix)[column][row]));
    }
    out += ']';
  }
  out += ']';
  return out;
}

}  // namespace vf
