#include "core/viewer/swatch_color.h"

#include <charconv>
#include <cstdint>

#include "platform/text/unicode.h"

namespace vf {

std::optional<Color> swatchColorFromHex(std::string_view text) {
  std::string_view digits = text::trimWhitespaceAndNewlines(text);
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;

  // from_chars takes no sign and no prefix, so only the hexadecimal digits themselves pass,
  // and the whole text must be consumed.
  std::uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;

  const auto byteAt = [value](int shift) {
    return static_cast<double>((value >> shift) & 0xFFu) / 255.0;
  };
  if (digits.size() == 6) return Color::rgb(byteAt(16), byteAt(8), byteAt(0), 1.0);
  return Color::rgb(byteAt(24), byteAt(16), byteAt(8), byteAt(0));
}

}  // namespace vf
