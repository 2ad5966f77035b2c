// Text the viewer reads from files: scene colours in hexadecimal, and Markdown.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/viewer/markdown.h"
#include "core/viewer/model_colors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto colour = vf::sceneColorFromHex(text);
  for (const double c : {colour.red, colour.green, colour.blue, colour.alpha}) {
    // The range test is negated so that NaN, which fails both comparisons, traps too.
    if (!(c >= 0 && c <= 1)) __builtin_trap();
  }
  const auto styled = vf::asMarkdown(text);
  // Bounds how far styling may expand text: 10 input bytes allow 56, and empty input still allows
  // 16.
  if (styled.plainText().size() > 4 * size + 16) __builtin_trap();
  return 0;
}
