#pragma once
// Finding font faces: fontconfig queries whose answers are checked (fontconfig always answers
// with some font, even without any configuration), and DejaVu found by its usual file paths.
// Answers are cached per query.

#include <memory>
#include <string_view>

#include "platform/glyphs/detail/font_face.h"
#include "platform/glyphs/font.h"

namespace vf::glyphs::detail {

// DejaVu Sans (or Sans Mono) nearest to the weight: through fontconfig when it finds that
// family, else by path; null when neither has it.
std::shared_ptr<const FontFace> findSystemFace(FontWeight weight, bool monospaced);

// The closest face of exactly this family, or null.
std::shared_ptr<const FontFace> findFamilyFace(std::string_view family, FontWeight weight,
                                               bool monospaced);

// The face whose PostScript name or full name is `name`, or null.
std::shared_ptr<const FontFace> findNamedFace(std::string_view name);

// The face of exactly this family and style (the regular face for an empty style), or null.
std::shared_ptr<const FontFace> findStyledFace(std::string_view family, std::string_view style);

// Turns the fontconfig queries off or on and forgets cached answers, so tests can check the
// lookup that a sandbox without fontconfig configuration gets.
void setFontconfigEnabled(bool enabled);

}  // namespace vf::glyphs::detail
