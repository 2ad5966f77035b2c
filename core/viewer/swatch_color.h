#pragma once
// Colours of the information panels' swatches, written as hexadecimal text.

#include <optional>
#include <string_view>

#include "platform/base/color.h"

namespace vf {

// The swatch colour of `text`: white space trimmed at both ends, one optional "#", then exactly
// 6 (RRGGBB, opaque) or 8 (RRGGBBAA, opacity last) hexadecimal digits. Anything else (other
// lengths, a sign, a second "#", a blank inside) gives no colour. Not the scene-colour parser:
// that one puts alpha first, accepts three digits and falls back to grey.
std::optional<Color> swatchColorFromHex(std::string_view text);

}  // namespace vf
