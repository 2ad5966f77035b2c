#include "platform/render/detail/texture_upload.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "platform/render/detail/gl_upload.h"
#include "platform/render/detail/render_log.h"

namespace vf::render::detail {
namespace {

std::uint8_t unpremultiplied(std::uint8_t value, std::uint8_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

image::Image straightCopy(const image::Image& image) {
  image::Image copy = image;
  copy.premultiplied = false;
  for (std::size_t i = 0; i + 3 < copy.pixels.size(); i += 4) {
    const std::uint8_t alpha = copy.pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) copy.pixels[i + c] = unpremultiplied(copy.pixels[i + c], alpha);
  }
  return copy;
}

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
  const std::uint64_t needed =
      static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4;
  return image.pixels.size() >= needed;
}

image::Image downscaledToFit(const image::Image& image, int maxSide) {
  const double factor = std::max(1.0, static_cast<double>(std::max(image.width, image.height)) / maxSide);
  image::Image result;
  result.width = std::clamp(static_cast<int>(image.width / factor), 1, maxSide);
  result.height = std::clamp(static_cast<int>(image.height / factor), 1, maxSide);
  result.pixels.resize(result.rowBytes() * static_cast<std::size_t>(result.height));
  for (int y = 0; y < result.height; ++y) {
    const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * image.height / result.height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * image.height / result.height));
    for (int x = 0; x < result.width; ++x) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(x) * image.width / result.width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * image.width / result.width));
      double sum[4] = {0, 0, 0, 0};  // premultiplied colour, alpha
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint8_t* p = image.pixel(sx, sy);
          const double alpha = p[3];
          for (int c = 0; c < 3; ++c) sum[c] += image.premultiplied ? p[c] : p[c] * alpha / 255.0;
          sum[3] += alpha;
        }
      }
      const double n = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
      std::uint8_t* out = result.pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        out[c] = sum[3] > 0 ? static_cast<std::uint8_t>(std::min(255.0, sum[c] * 255.0 / sum[3] + 0.5)) : 0;
      }
      out[3] = static_cast<std::uint8_t>(std::min(255.0, sum[3] / n + 0.5));
    }
  }
  return result;
}

TextureEntry uploadTexture(const image::Image& image, GLint maxTextureSize) {
  TextureEntry entry;
  if (!hasValidPixels(image)) {
    logRenderProblem("a texture image has no pixels or too few; it is not used");
    return entry;
  }
  try {
    const int limit = std::max(1, static_cast<int>(maxTextureSize));
    const bool tooLarge = image.width > limit || image.height > limit;
    image::Image converted;
    const image::Image* texels = &image;
    if (tooLarge) {
      converted = downscaledToFit(image, limit);
      texels = &converted;
    } else if (image.premultiplied) {
      converted = straightCopy(image);
      texels = &converted;
    }
    entry.translucent = anyTranslucent(*texels);

    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    clearGlErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, texels->width, texels->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texels->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    if (glGetError() != GL_NO_ERROR) {
      logRenderProblem("out of memory uploading a " + std::to_string(texels->width) + " x " +
                       std::to_string(texels->height) + " texture; it is not used");
      glDeleteTextures(1, &entry.texture);
      entry.texture = 0;
      return entry;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    entry.usable = true;
  } catch (const std::bad_alloc&) {
    logRenderProblem("out of memory preparing a texture; it is not used");
    if (entry.texture) glDeleteTextures(1, &entry.texture);
    entry.texture = 0;
  }
  return entry;
}

}  // namespace vf::render::detail
