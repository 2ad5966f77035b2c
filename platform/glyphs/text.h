#pragma once
// Text as scene geometry: glyph outlines of a font, laid out in lines, filled and optionally
// extruded.
//
// Units are scene units at the font's size (size-12 text is about 12 units tall). The origin
// is the lower left of the layout box; lines stack downward from the first. The geometry's
// bounding box is that layout box, not the glyphs' ink: x from 0 to the widest line's
// advance, y from the last line's descender to the first line's ascender, z from
// -depth/2 to +depth/2. Callers place text by that box.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/glyphs/font.h"
#include "platform/glyphs/path.h"
#include "platform/scene/geometry.h"

namespace vf::glyphs {

enum class TextAlignment { left, center, right };

struct TextDescriptor {
  // UTF-8 (invalid bytes show as U+FFFD). Lines break at "\n", "\r\n", "\r", U+2028 and
  // U+2029; a tab is a space and other control characters are dropped.
  std::string string{};
  // Without a font the geometry is empty.
  std::optional<Font> font{};
  // 0 gives one flat face; a positive depth gives front, back and side walls (see makeShape).
  double extrusionDepth = 1;
  // Maximum deviation of flattened curves from the outlines, in scene units.
  double flatness = kDefaultFlatness;
  // Each line's place within the widest line.
  TextAlignment alignment = TextAlignment::left;
  // Accepted for callers that pass one; edges are drawn square.
  double chamferRadius = 0;
};

// Text beyond this many characters (line breaks included) is not drawn.
inline constexpr std::size_t kMaxTextCharacters = 20000;

// The text's geometry: elements front, back and sides as in makeShape (only the front for
// depth 0), sharing one vertex and one normal source. An empty string, a missing font or
// text without visible glyphs gives a geometry with no elements (never null); its bounding
// box is still the layout box, except for an empty string or a missing font, which have the
// empty box.
std::shared_ptr<scene::Geometry> makeText(const TextDescriptor& descriptor);

// Counts of the tessellated-glyph cache that every text geometry draws from.
struct GlyphCacheStatistics {
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
  std::size_t entries = 0;
};

GlyphCacheStatistics glyphCacheStatistics();
// Empties the cache and resets its counts.
void clearGlyphCache();

}  // namespace vf::glyphs
