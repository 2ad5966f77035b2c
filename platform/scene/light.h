#pragma once
// Lights. Intensity 1000 is the nominal strength (a factor of 1).

#include <memory>
#include <string>

#include "platform/base/color.h"

namespace vf::scene {

enum class LightType { ambient, omni, directional, spot };

struct Light {
  static std::shared_ptr<Light> make(LightType type, double intensity = 1000.0) {
    auto light = std::make_shared<Light>();
    light->type = type;
    light->intensity = intensity;
    return light;
  }

  std::string name;
  LightType type = LightType::omni;
  Color color = Color::grey(1.0);
  double intensity = 1000.0;
  // Omni and spot attenuation: none while attenuationEndDistance is 0.
  double attenuationStartDistance = 0.0;
  double attenuationEndDistance = 0.0;
  double attenuationFalloffExponent = 2.0;
  // Spot cone, degrees.
  double spotInnerAngle = 0.0;
  double spotOuterAngle = 45.0;
  bool castsShadow = false;
};

}  // namespace vf::scene
