#pragma once
// The two colourings of a loaded scene.

#include <optional>
#include <string_view>

namespace vf {

enum class ColorMode { objectColor, fullColor };

std::string_view toString(ColorMode mode);                       // "objectColor", "fullColor"
std::optional<ColorMode> colorModeFromString(std::string_view);  // exact match only

}  // namespace vf
