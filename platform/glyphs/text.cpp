/*
 * Decodes a string into lines, lays out its glyphs with a font and a system fallback face, and
 * adds the placed meshes to one extrusion builder.
 */
#include "platform/glyphs/text.h"

#include "platform/glyphs/detail/extrusion.h"
#include "platform/glyphs/detail/font_lookup.h"
#include "platform/glyphs/detail/text_layout.h"

namespace vf::glyphs {

std::shared_ptr<scene::Geometry> makeText(const TextDescriptor& descriptor) {
  if (descriptor.string.empty() || !descriptor.font) return scene::Geometry::make({}, {});
  const Font& font = *descriptor.font;
  const auto lines = detail::splitLines(detail::decodeUtf8(descriptor.string));
  const auto fallback = detail::findSystemFace(FontWeight::regular, false);
  const double flatness = effectiveFlatness(descriptor.flatness);
  const detail::TextLayout layout =
      detail::layoutText(lines, font, fallback.get(), flatness, descriptor.alignment);

  detail::ExtrusionBuilder builder(descriptor.extrusionDepth);
  for (const detail::PlacedGlyph& g : layout.glyphs)
    builder.add(g.glyph->mesh, g.origin);
  auto geometry = builder.build();

  // Uses the builder's depth, not the descriptor's, so the box matches what was built: a depth of
  // 1 gives z from -0.5 to 0.5.
  const auto halfDepth = static_cast<float>(builder.depth() / 2);
  scene::BoundingBox box;
  box.include({0.0f, 0.0f, -halfDepth});
  box.include({static_cast<float>(layout.width), static_cast<float>(layout.height), halfDepth});
  // Set after building, so the layout box is what callers see.
  geometry->setBoundingBox(box);
  return geometry;
}

}  // namespace vf::glyphs
