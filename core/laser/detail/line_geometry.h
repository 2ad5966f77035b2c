#pragma once
// The line geometry and the unlit material every laser-canvas line and label uses.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/base/color.h"
#include "platform/scene/geometry.h"
#include "platform/scene/material.h"

namespace vf::detail {

// Constant lighting with the colour as diffuse and emission.
std::shared_ptr<scene::Material> makeUnlitMaterial(const Color& color);

// One vertex source of three floats per vertex and one line element of 32-bit index pairs,
// with the unlit material of the colour.
std::shared_ptr<scene::Geometry> makeLineGeometry(std::span<const scene::Vec3> vertices,
                                                  std::span<const std::uint32_t> indices,
                                                  const Color& color);

}  // namespace vf::detail
