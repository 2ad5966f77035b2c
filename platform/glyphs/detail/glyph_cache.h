#pragma once
// Tessellated glyphs shared by every text geometry, per (face, size, flatness, glyph).

#include <cstdint>
#include <memory>

#include "platform/glyphs/detail/extrusion.h"
#include "platform/glyphs/detail/font_face.h"

namespace vf::glyphs::detail {

struct GlyphMesh {
  double advance = 0;  // scene units
  FlatMesh mesh;
};

// Beyond this many glyphs the cache starts over, so labels in many sizes cannot grow it
// without bound.
inline constexpr std::size_t kGlyphCacheCapacity = 32768;

// The glyph at `size` scene units per em with curves flattened to `flatness`; computed
// outside any lock on a miss. Never null (a glyph that fails to load has no area).
std::shared_ptr<const GlyphMesh> glyphMesh(const FontFace& face, std::uint32_t glyph, double size,
                                           double flatness);

}  // namespace vf::glyphs::detail
