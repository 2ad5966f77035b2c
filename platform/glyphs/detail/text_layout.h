#pragma once
// Lines of glyphs placed in the layout box, with the box itself.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyphs/detail/glyph_cache.h"
#include "platform/glyphs/font.h"
#include "platform/glyphs/text.h"

namespace vf::glyphs::detail {

// Code points of UTF-8 text; each ill-formed sequence (its maximal valid prefix) gives U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// The text's lines: line breaks removed, tabs made spaces, other controls dropped, and at
// most kMaxTextCharacters characters (line breaks included) kept.
std::vector<std::u32string> splitLines(const std::u32string& text);

struct PlacedGlyph {
  std::shared_ptr<const GlyphMesh> glyph;
  Point2 origin;  // the glyph's baseline origin in the layout box
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  double width = 0;   // the widest line's advance
  double height = 0;  // first line's ascender to last line's descender
};

// Glyphs come from `font`; characters it lacks from `fallback` (when given), else they show
// as the font's missing-glyph shape.
TextLayout layoutText(const std::vector<std::u32string>& lines, const Font& font,
                      const FontFace* fallback, double flatness, TextAlignment alignment);

}  // namespace vf::glyphs::detail
