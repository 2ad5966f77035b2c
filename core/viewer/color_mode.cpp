/*
 * Maps the two colour modes to fixed names and back, answering nothing for text that matches
 * neither.
 */
#include "core/viewer/color_mode.h"

namespace vf {

std::string_view toString(ColorMode mode) {
  return mode == ColorMode::fullColor ? "fullColor" : "objectColor";
}

std::optional<ColorMode> colorModeFromString(std::string_view text) {
  if (text == "objectColor") return ColorMode::objectColor;
  if (text == "fullColor") return ColorMode::fullColor;
  return std::nullopt;
}

}  // namespace vf
