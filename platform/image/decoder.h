#pragma once
// Decoding pictures from bytes: PNG, JPEG, GIF (first frame) and still WebP, told apart by their
// leading bytes. Every input is untrusted: sizes are checked from the header before any pixel
// memory is allocated, and damaged data gives no picture instead of a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/image/image.h"

namespace vf::image {

// The largest picture a decode may produce. A picture over either limit does not decode.
struct DecodeLimits {
  int maxSide = 16384;
  std::uint64_t maxPixels = std::uint64_t{64} << 20;

  // The tighter budget for the thumbnailer, which runs on untrusted downloads unattended.
  static constexpr DecodeLimits thumbnail() { return {16384, std::uint64_t{16} << 20}; }

  // True when a width × height picture fits; sides must be positive.
  bool allows(std::uint64_t width, std::uint64_t height) const;
};

enum class ImageFormat { png, jpeg, gif, webp };

// The format the bytes announce by their signature, or none. Names and media types are never
// consulted.
std::optional<ImageFormat> imageFormat(std::span<const std::byte> bytes);

// The first picture of the bytes as straight-alpha RGBA8, rows top-down, colours taken as sRGB
// (embedded profiles and EXIF orientation are ignored). None when the format is not recognised,
// the picture is over the limits, or the data is damaged or truncated (a JPEG that ends early
// included: a half-grey picture is treated as no picture). Animated WebP files do not decode;
// of a GIF only the first frame is read, composed on its logical screen.
std::optional<Image> decodeImage(std::span<const std::byte> bytes, const DecodeLimits& limits = {});

}  // namespace vf::image
