/*
 * Turns an image into a mipmapped sRGB texture, first converting a copy when the image is too
 * large or premultiplied and otherwise uploading its own pixels. Failures the code detects are
 * logged and come back as an entry with usable unset and no texture name, so the caller can draw
 * without it. Uploading needs a current context and leaves no 2D texture bound on the active unit.
 */
#include "platform/render/detail/texture_upload.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "platform/image/image_ops.h"
#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/render_log.h"

namespace vf::render::detail {
namespace {

// Steps through the alpha bytes, at offsets 3, 7, 11 and so on; a single 254 is enough.
bool anyTranslucent(const image::Image& image) {
  const std::size_t size = image.rowBytes() * static_cast<std::size_t>(image.height);
  for (std::size_t i = 3; i < size; i += 4) {
    if (image.pixels[i] < 255) return true;
  }
  return false;
}

}  // namespace

bool hasValidPixels(const image::Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Multiplied in 64 bits, since 32768 x 32768 x 4 no longer fits in 32.
  const std::uint64_t needed =
      static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4;
  return image.pixels.size() >= needed;
}

image::Image textureTexels(const image::Image& image, int maxSide) {
  image::Image texels = image::resizeToFit(image, maxSide);
  image::unpremultiply(texels);
  return texels;
}

TextureEntry uploadTexture(const image::Image& image, GLint maxTextureSize) {
  TextureEntry entry;
  if (!hasValidPixels(image)) {
    logRenderProblem("a texture image has no pixels or too few; it is not used");
    return entry;
  }
  try {
    const int limit = std::max(1, static_cast<int>(maxTextureSize));
    image::Image converted;
    const image::Image* texels = &image;
    if (image.width > limit || image.height > limit || image.premultiplied) {
      converted = textureTexels(image, limit);
      texels = &converted;
    }
    // Judged on the texels that are uploaded, after any shrinking.
    entry.translucent = anyTranslucent(*texels);

    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Drops errors left by earlier calls, so the check below reports this upload alone.
    clearGlErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, texels->width, texels->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texels->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
      logRenderProblem(
          std::string(error == GL_OUT_OF_MEMORY ? "out of memory uploading" : "GL refused") +
          " a " + std::to_string(texels->width) + " x " + std::to_string(texels->height) +
          " texture; it is not used");
      glDeleteTextures(1, &entry.texture);
      entry.texture = 0;
      return entry;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Set last, once nothing can fail any more.
    entry.usable = true;
  } catch (const std::bad_alloc&) {
    logRenderProblem("out of memory preparing a texture; it is not used");
    if (entry.texture) glDeleteTextures(1, &entry.texture);
    entry.texture = 0;
  }
  return entry;
}

}  // namespace vf::render::detail
