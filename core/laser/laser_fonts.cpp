// Fonts of laser-project text elements, named the way the design software stores them.
#include <string>

#include "core/laser/canvas_primitives.h"

namespace vf {
namespace {

std::string withoutSpaces(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

std::optional<glyphs::Font> resolveFont(std::string_view family, std::string_view subfamily,
                                        double size) {
  // Every lookup below is exact: fontconfig's best match for an unknown name is some other
  // font, which must not stop the fallbacks.
  std::string postScriptName = withoutSpaces(family);
  if (!subfamily.empty() && subfamily != "Regular") {
    postScriptName += "-" + withoutSpaces(subfamily);
  }
  if (auto font = glyphs::fontNamed(postScriptName, size)) return font;
  if (auto font = glyphs::fontNamed(family, size)) return font;
  if (auto font = glyphs::fontWithFace(family, subfamily, size)) return font;
  return glyphs::systemFont(size);
}

}  // namespace vf
