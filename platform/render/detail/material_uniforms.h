#pragma once
// A material (and the frame's lights) as the surface shader's uniforms: linear colours,
// intensities applied, values that are not finite replaced by their defaults.

#include <string>

#include "platform/render/detail/draw_list.h"
#include "platform/render/detail/surface_shader.h"
#include "platform/render/detail/view_setup.h"
#include "platform/scene/material.h"

namespace vf::render::detail {

// The value clamped to [0, 1]; not a number gives 1.
float unitInterval(double value);
float finiteOr(double value, float fallback);

MaterialUniforms materialUniforms(const scene::Material& material, bool textured);

// Diffuse alpha times transparency times the node's inherited opacity, textures and vertex
// colours aside.
float surfaceAlpha(const scene::Material& material, float nodeOpacity);

// The lights of the frame in view space; non-ambient lights past kMaxLights are left out and
// counted in `dropped`.
FrameUniforms frameUniforms(const DrawList& list, const ViewSetup& view, float devicePixelRatio,
                            int& dropped);

}  // namespace vf::render::detail
