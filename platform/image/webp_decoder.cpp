// Still WebP pictures (lossy, lossless, with or without alpha) through libwebp. An animated
// file does not decode: the still-picture decoder refuses it.

#include <webp/decode.h>

#include <cstdint>

#include "platform/image/detail/decoders.h"

namespace vf::image::detail {

std::optional<Image> decodeWebP(std::span<const std::byte> bytes, const DecodeLimits& limits) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return std::nullopt;
  if (features.has_animation) return std::nullopt;
  if (features.width <= 0 || features.height <= 0 ||
      !limits.allows(static_cast<std::uint64_t>(features.width),
                     static_cast<std::uint64_t>(features.height))) {
    return std::nullopt;
  }
  Image image = blankImage(features.width, features.height);
  const auto stride = static_cast<int>(image.rowBytes());
  if (WebPDecodeRGBAInto(data, bytes.size(), image.pixels.data(), image.pixels.size(), stride) ==
      nullptr) {
    return std::nullopt;
  }
  return image;
}

}  // namespace vf::image::detail
