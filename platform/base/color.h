/*
 * A plain value type: components are stored as given, with no clamping, and compared exactly.
 * Conversion from hue happens once, so only red, green, blue and alpha are kept.
 */
#pragma once
// Colours as the system describes them: sRGB-encoded components in [0, 1] with alpha.

#include <algorithm>
#include <cmath>

namespace vf {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static constexpr Color grey(double white, double a = 1) { return {white, white, white, a}; }

  // Hue, saturation and brightness in [0, 1]; hue 0 and 1 are red.
  static Color fromHSB(double hue, double saturation, double brightness, double a = 1) {
    // Subtracting the floor wraps the hue into one turn before scaling to six sectors: -0.25
    // becomes 0.75, so h is 4.5.
    const double h = (hue - std::floor(hue)) * 6.0;
    // A tiny negative hue such as -1e-20 rounds to h = 6.0; the remainder brings it back to sector
    // 0, red.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = brightness * (1 - saturation);
    const double q = brightness * (1 - saturation * f);
    const double t = brightness * (1 - saturation * (1 - f));
    switch (sector) {
      case 0:
        return {brightness, t, p, a};
      case 1:
        return {q, brightness, p, a};
      case 2:
        return {p, brightness, t, a};
      case 3:
        return {p, q, brightness, a};
      case 4:
        return {t, p, brightness, a};
      default:
        return {brightness, p, q, a};
    }
  }

  constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace vf
