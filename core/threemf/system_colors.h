#pragma once
// The desktop's system colours that the 3MF scene uses, as fixed sRGB values.

#include "platform/base/color.h"

namespace vf::threemf {

// The model colour when neither the file nor the slicer project gives one.
inline constexpr Color kSystemTeal = Color::rgb(48 / 255.0, 176 / 255.0, 199 / 255.0);
// Debug labels of objects placed with and without the slicer's assemble metadata.
inline constexpr Color kSystemGreen = Color::rgb(52 / 255.0, 199 / 255.0, 89 / 255.0);
inline constexpr Color kSystemOrange = Color::rgb(255 / 255.0, 149 / 255.0, 0 / 255.0);

}  // namespace vf::threemf
