#pragma once
// One decoder per format; decodeImage() picks among them by signature. Each checks the size the
// header declares against the limits before it allocates the picture.

#include <cstddef>
#include <optional>
#include <span>

#include "platform/image/decoder.h"
#include "platform/image/image.h"

namespace vf::image::detail {

std::optional<Image> decodePNG(std::span<const std::byte> bytes, const DecodeLimits& limits);
std::optional<Image> decodeJPEG(std::span<const std::byte> bytes, const DecodeLimits& limits);
std::optional<Image> decodeGIF(std::span<const std::byte> bytes, const DecodeLimits& limits);
std::optional<Image> decodeWebP(std::span<const std::byte> bytes, const DecodeLimits& limits);

// A straight-alpha picture of the given size with every pixel zero.
Image blankImage(int width, int height);

}  // namespace vf::image::detail
