/*
 * Gives the scene tests readable text for vectors, a comparison within a tolerance, and checks
 * that all components are finite.
 */
#pragma once
// Comparisons of scene-graph vectors for the scene tests.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "platform/scene/math.h"

namespace vf::scene::testing {

inline std::string str(float value) {
  // The shortest text of a float fits well within 32 characters. to_chars writes no terminator, so
  // the string is built from the returned end.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

inline std::string str(const Vec3& v) {
  return "(" + str(v.x) + ", " + str(v.y) + ", " + str(v.z) + ")";
}

inline ::testing::AssertionResult near(const Vec3& actual, const Vec3& expected,
                                       float tolerance = 1e-5f) {
  // The condition is a negated <= so that a NaN in either vector fails: comparisons with NaN are
  // false.
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(actual[i] - expected[i]) <= tolerance))
      return ::testing::AssertionFailure() << str(actual) << " is not " << str(expected);
  return ::testing::AssertionSuccess();
}

inline bool isFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool isFinite(const Quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace vf::scene::testing
