#pragma once
// sRGB transfer functions: colours are stored encoded, lighting runs on linear values.

#include <algorithm>
#include <cmath>

#include "platform/base/color.h"
#include "platform/scene/math.h"

namespace vf::render::detail {

inline float srgbToLinear(double encoded) {
  const double c = std::clamp(encoded, 0.0, 1.0);
  return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Linear RGB of an sRGB colour (alpha left out).
inline scene::Vec3 linearRgb(const Color& color) {
  return {srgbToLinear(color.red), srgbToLinear(color.green), srgbToLinear(color.blue)};
}

}  // namespace vf::render::detail
