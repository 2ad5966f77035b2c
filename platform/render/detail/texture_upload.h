#pragma once
// Textures from images: straight-alpha sRGB texels (premultiplied images are converted),
// shrunk to the GL size limit when larger, with mipmaps; row 0 of the image lands at t = 0.

#include <epoxy/gl.h>

#include "platform/image/image.h"
#include "platform/render/detail/gpu_cache.h"

namespace vf::render::detail {

TextureEntry uploadTexture(const image::Image& image, GLint maxTextureSize);

// The texels a texture gets: the image shrunk by area averaging (in premultiplied space, so
// transparent texels do not bleed) to fit within maxSide on both sides, keeping its aspect,
// with straight alpha.
image::Image textureTexels(const image::Image& image, int maxSide);

// True when the image's pixel buffer holds width * height RGBA texels.
bool hasValidPixels(const image::Image& image);

}  // namespace vf::render::detail
