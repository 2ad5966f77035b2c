/*
 * Builds the colour sets and picks one by a URL's file extension. The sets start from baseColors,
 * and the DXF and XCS ones then replace only their wireframe or light plate colours. Hexadecimal
 * text goes through sceneColorFromHex, which scans the digits into one integer and cuts the
 * channels out by shift and mask, falling back to mid grey.
 */
#include "core/viewer/model_colors.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/text/unicode.h"
#include "platform/url/url.h"

namespace vf {
namespace {

constexpr Color kMidGrey = Color::rgb(0.5, 0.5, 0.5);

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The platform scanner's hexadecimal read: leading white space skipped, an optional "0x"/"0X"
// taken only when a hex digit follows it (else just the "0" is read), then the run of hex
// digits. Overflow saturates, as the scanner's does. None when no digit starts the text.
std::optional<std::uint64_t> scanHexLongLong(std::string_view text) {
  // The caller's trim stops at a "#", so white space after it is skipped here. It still counts
  // towards the length: "# FFFFF" takes the six-character form with value 0x0FFFFF.
  while (!text.empty()) {
    std::size_t length = 0;
    if (!text::isUnicodeWhitespace(text::decodeUtf8(text, length))) break;
    text.remove_prefix(length);
  }
  std::size_t i = 0;
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      hexValue(text[2]) >= 0) {
    i = 2;
  }
  if (i >= text.size() || hexValue(text[i]) < 0) return std::nullopt;
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && hexValue(text[i]) >= 0; ++i) {
    // Tested before the shift, which would drop the top four bits. Sixteen F digits still fit; a
    // seventeenth sets the flag.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) overflow = true;
    value = (value << 4) | static_cast<std::uint64_t>(hexValue(text[i]));
  }
  return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

// Dividing by the mask maps a full channel to exactly 1: 0xF gives 15/15, and 0x80 under mask 0xFF
// gives about 0.502.
double component(std::uint64_t v, int shift, std::uint64_t mask) {
  return static_cast<double>((v >> shift) & mask) / static_cast<double>(mask);
}

ModelColors baseColors(std::string name) {
  ModelColors c;
  c.name = std::move(name);
  c.darkBackground = sceneColorFromHex("#5F5F65");
  c.darkPlate = sceneColorFromHex("#3B3B42");
  c.darkPlateGrid = Color::rgb(0.379409194, 0.3791255355, 0.4181225002);
  c.darkPlateInfo = sceneColorFromHex("#00B74A");
  c.darkWireframe = Color::grey(0.62);
  c.lightBackground = sceneColorFromHex("#EAEAEA");
  c.lightPlate = sceneColorFromHex("#4A4C4C");
  c.lightPlateGrid = Color::rgb(0.6135447025, 0.6280789971, 0.6173188686);
  c.lightPlateInfo = Color::fromHSB(1.0, 0.98, 0.35);
  c.lightWireframe = Color::grey(0.44);
  return c;
}

}  // namespace

ModelColors ThreeMFColors() {
  return baseColors("ThreeMFColors");
}

ModelColors DXFColors() {
  auto c = baseColors("DXFColors");
  c.darkWireframe = Color::rgb(0.35, 0.6, 1.0);
  c.lightWireframe = Color::fromHSB(0.62, 1.0, 0.8);
  return c;
}

ModelColors XCSColorScene() {
  auto c = baseColors("XCSColorScene");
  c.lightPlate = sceneColorFromHex("#E6E9ED");
  return c;
}

ModelColors modelColors(const Url& url) {
  const auto extension = text::toLowerASCII(url.pathExtension());
  if (extension == "xcs" || extension == "xs") return XCSColorScene();
  if (extension == "dxf") return DXFColors();
  return ThreeMFColors();
}

Color sceneColorFromHex(std::string_view text) {
  auto rest = text::trimWhitespaceAndNewlines(text);
  // Only one "#" is dropped; "##FFF" still starts with a non-digit and ends up mid grey.
  if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  const auto scanned = scanHexLongLong(rest);
  if (!scanned) return kMidGrey;
  const auto v = *scanned;
  // The character count of the text picks the form, whatever the scanner read.
  switch (text::utf8CodePointCount(rest)) {
    // Scanning may stop before the last character: "12G" has three characters but reads as 0x12,
    // giving red 0, green 1/15 and blue 2/15.
    case 3:
      return Color::rgb(component(v, 8, 0xF), component(v, 4, 0xF), component(v, 0, 0xF));
    case 6:
      return Color::rgb(component(v, 16, 0xFF), component(v, 8, 0xFF), component(v, 0, 0xFF));
    // Alpha sits in the top byte but is passed last: "#80FF0000" is red at alpha 128/255.
    case 8:
      return Color::rgb(component(v, 16, 0xFF), component(v, 8, 0xFF), component(v, 0, 0xFF),
                        component(v, 24, 0xFF));
    default:
      return kMidGrey;
  }
}

}  // namespace vf
