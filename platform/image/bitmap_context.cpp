/*
 * Blends solid rectangles and scaled pictures onto an RGBA8 canvas. Both kinds of drawing reduce
 * the rectangle to coverage fractions per column and per row, multiply the two at each pixel and
 * scale a premultiplied colour by the product before blending. Pictures also pass through the
 * resampler, which delivers finished rows one at a time. Drawing changes the canvas in place, so
 * later calls cover earlier ones.
 */
#include "platform/image/bitmap_context.h"

#include <algorithm>
#include <cmath>

#include "platform/image/detail/resampler.h"

namespace vf::image {

namespace {

bool isDrawable(const Rect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height) && rect.width > 0 && rect.height > 0;
}

float unit(double value) {
  if (!(value > 0)) return 0.0f;  // also NaN
  return value >= 1 ? 1.0f : static_cast<float>(value);
}

// Source-over of a premultiplied colour with components in [0, 255].
void blend(std::uint8_t* pixel, float r, float g, float b, float a) {
  // The share of the old pixel that shows through: a source alpha of 127.5 keeps half of it.
  const float keep = 1.0f - a / 255.0f;
  const float alpha = std::clamp(a + pixel[3] * keep, 0.0f, 255.0f);
  const auto out = [&](float source, std::uint8_t destination) {
    // Premultiplied colour never exceeds its alpha.
    return static_cast<std::uint8_t>(
        std::lround(std::clamp(source + destination * keep, 0.0f, alpha)));
  };
  pixel[0] = out(r, pixel[0]);
  pixel[1] = out(g, pixel[1]);
  pixel[2] = out(b, pixel[2]);
  pixel[3] = static_cast<std::uint8_t>(std::lround(alpha));
}

}  // namespace

BitmapContext::BitmapContext(int width, int height) {
  canvas_.width = std::max(width, 0);
  canvas_.height = std::max(height, 0);
  canvas_.premultiplied = true;
  canvas_.pixels.assign(canvas_.rowBytes() * static_cast<std::size_t>(canvas_.height), 0);
}

void BitmapContext::fillRect(Rect rect, Color color) {
  if (!isDrawable(rect) || canvas_.empty()) return;
  // Channels are premultiplied here: full red at alpha 0.5 gives r = 127.5 and alpha = 127.5.
  const float alpha = unit(color.alpha) * 255.0f;
  const float r = unit(color.red) * alpha;
  const float g = unit(color.green) * alpha;
  const float b = unit(color.blue) * alpha;
  const auto xs = detail::axisCoverage(rect.x, rect.width, canvas_.width);
  const auto ys = detail::axisCoverage(rect.y, rect.height, canvas_.height);
  // A rectangle beside the canvas touches no columns, and xs.begin may then equal the width, so
  // leave before forming a pixel address.
  if (xs.coverage.empty()) return;
  for (std::size_t j = 0; j < ys.coverage.size(); ++j) {
    std::uint8_t* row = canvas_.pixel(xs.begin, ys.begin + static_cast<int>(j));
    for (std::size_t i = 0; i < xs.coverage.size(); ++i) {
      // A corner pixel half covered along both axes gets 0.25.
      const float coverage = xs.coverage[i] * ys.coverage[j];
      blend(row + i * 4, r * coverage, g * coverage, b * coverage, alpha * coverage);
    }
  }
}

void BitmapContext::drawImage(const Image& picture, Rect rect) {
  // The resampler reads pixels by the declared width and height, so the buffer must be checked
  // against them first.
  if (!isDrawable(rect) || canvas_.empty() || !detail::isWellFormed(picture)) return;
  const auto xs = detail::axisTaps(picture.width, rect.x, rect.width, canvas_.width);
  const auto ys = detail::axisTaps(picture.height, rect.y, rect.height, canvas_.height);
  if (xs.size() == 0) return;
  detail::resample(picture, xs, ys, [&](int y, float rowCoverage, std::span<const float> row) {
    std::uint8_t* out = canvas_.pixel(xs.destBegin, y);
    for (std::size_t i = 0; i < xs.coverage.size(); ++i) {
      const float coverage = xs.coverage[i] * rowCoverage;
      const float* p = &row[i * 4];
      // The row is already premultiplied, so scaling all four components alike keeps colour and
      // alpha consistent.
      blend(out + i * 4, p[0] * coverage, p[1] * coverage, p[2] * coverage, p[3] * coverage);
    }
  });
}

}  // namespace vf::image
