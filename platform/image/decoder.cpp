/*
 * Identifies a picture by its leading bytes and passes the whole buffer, with the caller's limits,
 * to the decoder for that format. Unrecognised bytes end there with no picture. The size test
 * behind the limits and the maker of zeroed pictures are defined here too.
 */
#include "platform/image/decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/image/detail/decoders.h"

namespace vf::image {

namespace {

// No decoder accepts a side this long whatever the caller allows: it keeps every row's byte
// count comfortably inside the 32-bit strides the C libraries take.
constexpr std::uint64_t kHardMaxSide = std::uint64_t{1} << 24;

bool startsWith(std::span<const std::byte> bytes, std::size_t offset, std::string_view magic) {
  // The offset is checked first because the unsigned subtraction would wrap. With 10 bytes and
  // offset 8, 2 remain, too few for a 4-byte signature.
  if (bytes.size() < offset || bytes.size() - offset < magic.size()) return false;
  return std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

}  // namespace

bool DecodeLimits::allows(std::uint64_t width, std::uint64_t height) const {
  // A negative maxSide must be refused before the cast below, which would turn it into a huge
  // limit.
  if (width == 0 || height == 0 || maxSide <= 0) return false;
  const auto side = std::min(static_cast<std::uint64_t>(maxSide), kHardMaxSide);
  if (width > side || height > side) return false;
  // The limit is inclusive: 16384 × 4096 is exactly 64 << 20 and passes the default, while one
  // more row fails.
  return width * height <= maxPixels;  // both ≤ 2^24, so the product fits
}

std::optional<ImageFormat> imageFormat(std::span<const std::byte> bytes) {
  if (startsWith(bytes, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::png;
  if (startsWith(bytes, 0, "\xff\xd8\xff")) return ImageFormat::jpeg;
  if (startsWith(bytes, 0, "GIF87a") || startsWith(bytes, 0, "GIF89a")) return ImageFormat::gif;
  // RIFF also wraps other media, so the type at byte 8 decides; bytes 4 to 7 hold a length that
  // varies.
  if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP")) return ImageFormat::webp;
  return std::nullopt;
}

std::optional<Image> decodeImage(std::span<const std::byte> bytes, const DecodeLimits& limits) {
  const auto format = imageFormat(bytes);
  if (!format) return std::nullopt;
  switch (*format) {
    case ImageFormat::png:
      return detail::decodePNG(bytes, limits);
    case ImageFormat::jpeg:
      return detail::decodeJPEG(bytes, limits);
    case ImageFormat::gif:
      return detail::decodeGIF(bytes, limits);
    case ImageFormat::webp:
      return detail::decodeWebP(bytes, limits);
  }
  return std::nullopt;
}

namespace detail {

Image blankImage(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.premultiplied = false;
  // Widened before multiplying, since 30000 × 30000 × 4 overflows a 32-bit int. Sides must not be
  // negative, or the count becomes enormous.
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return image;
}

}  // namespace detail
}  // namespace vf::image
