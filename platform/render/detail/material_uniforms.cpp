/*
 * Works out the numbers the surface shader draws with. materialUniforms() turns one material into
 * plain values that can be compared, which the line batching uses to find draws that look alike;
 * surfaceAlpha() folds three opacities into one number; frameUniforms() moves the lights into view
 * space. Numbers from the scene pass through finiteOr() or unitInterval(), which replace
 * infinities and not-a-numbers.
 */
#include "platform/render/detail/material_uniforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/detail/color_space.h"

namespace vf::render::detail {
namespace {

scene::Vec3 propertyColor(const scene::MaterialProperty& property, const scene::Vec3& none) {
  const Color* color = property.color();
  // Contents that are not a colour, such as an image, give black; only an empty property gives
  // `none`.
  if (!color) return property.hasContents() ? scene::Vec3(0.0f) : none;
  return linearRgb(*color) * std::max(0.0f, finiteOr(property.intensity, 1.0f));
}

ShaderLighting shaderLighting(scene::LightingModel model) {
  switch (model) {
    case scene::LightingModel::constant:
      return ShaderLighting::constant;
    case scene::LightingModel::lambert:
      return ShaderLighting::lambert;
    case scene::LightingModel::phong:
      return ShaderLighting::phong;
    // Physically based materials have no shader model of their own here and are drawn as Blinn.
    case scene::LightingModel::blinn:
    case scene::LightingModel::physicallyBased:
      return ShaderLighting::blinn;
  }
  return ShaderLighting::blinn;
}

ShaderLightType shaderLightType(scene::LightType type) {
  switch (type) {
    case scene::LightType::directional:
      return ShaderLightType::directional;
    case scene::LightType::spot:
      return ShaderLightType::spot;
    default:
      return ShaderLightType::omni;
  }
}

}  // namespace

float unitInterval(double value) {
  // Infinities count as not finite, so even minus infinity gives 1, while -0.5 gives 0 and 1.7
  // gives 1.
  return std::isfinite(value) ? static_cast<float>(std::clamp(value, 0.0, 1.0)) : 1.0f;
}

float finiteOr(double value, float fallback) {
  return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

MaterialUniforms materialUniforms(const scene::Material& material, bool textured) {
  MaterialUniforms uniforms;
  uniforms.lighting = shaderLighting(material.lightingModel);
  const auto& diffuse = material.diffuse;
  if (const Color* color = diffuse.color()) {
    // The alpha is the colour's own: transparency and node opacity are left to surfaceAlpha().
    uniforms.diffuse =
        scene::Vec4(propertyColor(diffuse, scene::Vec3(1.0f)), unitInterval(color->alpha));
  } else {
    // An image (or nothing) gives white, which the texture then modulates.
    uniforms.diffuse =
        scene::Vec4(scene::Vec3(std::max(0.0f, finiteOr(diffuse.intensity, 1.0f))), 1.0f);
  }
  uniforms.ambient = propertyColor(material.ambient, scene::Vec3(0.0f));
  uniforms.ambientLockedToDiffuse = material.locksAmbientWithDiffuse;
  uniforms.specular = propertyColor(material.specular, scene::Vec3(0.0f));
  uniforms.emission = propertyColor(material.emission, scene::Vec3(0.0f));
  // Zero and negative values rise to 0.001, so the shininess stays above zero.
  uniforms.shininess = std::max(1e-3f, finiteOr(material.shininess, 1.0f));
  uniforms.hasDiffuseTexture = textured;
  return uniforms;
}

float surfaceAlpha(const scene::Material& material, float nodeOpacity) {
  const Color* color = material.diffuse.color();
  // An image or an empty property counts as opaque. A colour of alpha 0.8 at transparency 0.5 on a
  // node of opacity 1 gives 0.4, so a transparency of 1 means opaque.
  const float diffuseAlpha = color ? unitInterval(color->alpha) : 1.0f;
  return diffuseAlpha * unitInterval(material.transparency) * unitInterval(nodeOpacity);
}

FrameUniforms frameUniforms(const DrawList& list, const ViewSetup& view, float devicePixelRatio,
                            int& dropped) {
  FrameUniforms frame;
  frame.projection = view.projection;
  frame.orthographic = view.orthographic;
  frame.devicePixelRatio = devicePixelRatio;
  // The 3 x 3 part leaves out the translation, which must move positions but not directions.
  const glm::mat3 viewRotation(view.view);
  // Turns degrees of a whole cone into radians of its half: 45 becomes 22.5 degrees, whose cosine
  // is about 0.924.
  constexpr double kHalfDegree = std::numbers::pi / 360.0;
  for (const LightItem& item : list.lights) {
    const scene::Light& light = *item.light;
    // An intensity of 1000 is full strength, so 500 gives 0.5; a negative or non-finite one gives
    // 0.
    const float strength = std::max(0.0f, finiteOr(light.intensity, 0.0f)) / 1000.0f;
    const scene::Vec3 color = linearRgb(light.color) * strength;
    // Ambient lights add up in one colour and take no slot, so they still count once kMaxLights is
    // reached.
    if (light.type == scene::LightType::ambient) {
      frame.ambientLight += color;
      continue;
    }
    if (frame.lights.size() >= static_cast<std::size_t>(kMaxLights)) {
      ++dropped;
      continue;
    }
    ShaderLight shaderLight;
    shaderLight.type = shaderLightType(light.type);
    shaderLight.position = scene::Vec3(view.view * scene::Vec4(item.position, 1.0f));
    const scene::Vec3 direction = viewRotation * item.direction;
    const float length = glm::length(direction);
    // A zero direction cannot be normalised and becomes -z; a not-a-number length fails the
    // comparison and does the same.
    shaderLight.direction = length > 0 ? direction / length : scene::Vec3(0, 0, -1);
    shaderLight.color = color;
    shaderLight.attenuation = {std::max(0.0f, finiteOr(light.attenuationStartDistance, 0)),
                               std::max(0.0f, finiteOr(light.attenuationEndDistance, 0)),
                               std::max(0.0f, finiteOr(light.attenuationFalloffExponent, 2))};
    // Spot angles are the whole cone's.
    const auto inner =
        static_cast<float>(std::cos(finiteOr(light.spotInnerAngle, 0) * kHalfDegree));
    const auto outer =
        static_cast<float>(std::cos(finiteOr(light.spotOuterAngle, 45) * kHalfDegree));
    // A wider angle has a smaller cosine, so the outer one is kept about 0.0001 below the inner:
    // 60 degrees inside and 45 outside give 0.866 and 0.924, and the outer becomes 0.8659.
    shaderLight.spotCosines = {inner, std::min(outer, inner - 1e-4f)};
    frame.lights.push_back(shaderLight);
  }
  return frame;
}

}  // namespace vf::render::detail
